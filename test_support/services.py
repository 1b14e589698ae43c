"""Processing services of the tests' own, each on a loopback port nobody else can take meanwhile:
the port is bound here and the service inherits the listening socket, as the editor's launcher does.
Two test runs on one machine never meet."""

import os
import socket
import subprocess
import sys
from collections.abc import Iterator, Sequence
from contextlib import contextmanager
from pathlib import Path
from typing import BinaryIO

from service.address import DEFAULT_PORT, HOST, address_of, listening_socket
from test_support.processes import wait_until_answers

BACKEND = Path(__file__).resolve().parents[1] / "backend"


def start_service(env: dict[str, str], output: BinaryIO, listener: socket.socket | None = None,
                  prefix: Sequence[str] = ()) -> tuple[subprocess.Popen, str]:
    """Starts a service on `listener` (else on a free port) and returns it once it answers, with its
    address; what it prints goes to `output`, which a failure to answer quotes. `prefix` is a
    command that runs the service, such as one limiting the processors it may use."""
    with listener or listening_socket(0) as held:
        address = address_of(held)
        process = subprocess.Popen([*prefix, sys.executable, "-m", "service", "--fd", str(held.fileno())],
                                   pass_fds=(held.fileno(),),
                                   env={**os.environ, "PYTHONPATH": str(BACKEND), **env},
                                   stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT)
    wait_until_answers(f"{address}/health", process, timeout=60, log=output)
    return process, address


@contextmanager
def default_port_taken() -> Iterator[None]:
    """The service's default port held by someone else for the block: by it, unless another already holds it."""
    try:
        taken = listening_socket(DEFAULT_PORT)
    except OSError:
        yield
        return
    with taken:
        yield


def unserved_port() -> socket.socket:
    """A loopback port held without listening: a connection to it is refused, as when no service
    runs there, and nobody else can take the port while it is held. Given to `start_service`, it
    is served from then on."""
    held = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    held.bind((HOST, 0))
    return held


@contextmanager
def running(env: dict[str, str], output: BinaryIO, listener: socket.socket | None = None,
            prefix: Sequence[str] = ()) -> Iterator[tuple[subprocess.Popen, str]]:
    """A started service for the length of the block, stopped at its end."""
    process, address = start_service(env, output, listener, prefix)
    try:
        yield process, address
    finally:
        if process.poll() is None:
            process.terminate()
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
