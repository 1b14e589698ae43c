"""Starting real servers for tests: a free loopback port, and waiting until one answers."""

import os
import socket
import subprocess
import time
import urllib.error
import urllib.request
from typing import BinaryIO

from test_support.service_token import token_header


def free_port() -> int:
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def written(log: BinaryIO) -> str:
    """What a log file holds so far, read where it stands, without moving the offset its writers write at."""
    return os.pread(log.fileno(), os.fstat(log.fileno()).st_size, 0).decode(errors="replace")


def wait_until_answers(url: str, process: subprocess.Popen, timeout: float = 20, log: BinaryIO | None = None) -> None:
    """Returns once `url` answers (with the tests' service token; any status but 401 counts, as 401
    comes from a service with another token, not this one); kills the process and fails, with what
    it logged, if it exits or the time runs out.

    A server's standard error goes to a file (`log`), never to a pipe: nobody reads a pipe while
    the tests run, and once it is full the server, and every child that inherited it, stops at
    its next line of log.
    """
    deadline = time.monotonic() + timeout
    while True:
        foreign = ""
        try:
            urllib.request.urlopen(urllib.request.Request(url, headers=token_header()), timeout=1).close()
            return
        except urllib.error.HTTPError as refusal:
            if refusal.code != 401:
                return
            foreign = "another service, with another access token, answers there. "
        except OSError:
            pass
        if process.poll() is not None or time.monotonic() > deadline:
            process.kill()
            process.wait()
            errors = b""
            if log is not None:
                log.seek(0)
                errors = log.read()
            raise RuntimeError(f"{process.args[0]} did not answer at {url}: {foreign}{errors.decode(errors='replace')}")
        time.sleep(0.1)
