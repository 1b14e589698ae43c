"""Raw HTTP to the service under test, with full control over the Host, Origin and Content-Type headers."""

import http.client
import json
import os
import subprocess
import sys
import tempfile
import threading
import time
from collections.abc import Iterator
from contextlib import contextmanager
from dataclasses import dataclass
from pathlib import Path
from typing import Any
from urllib.parse import quote, urlsplit

import uvicorn

from test_support.processes import free_port, wait_until_answers
from test_support.service_token import token_header

BACKEND = Path(__file__).resolve().parents[1]


@dataclass
class Answer:
    status: int
    headers: dict[str, str]
    body: bytes

    def json(self) -> Any:
        return json.loads(self.body)


def call(base_url: str, method: str, path: str, body: bytes | None = None, headers: dict | None = None,
         host: str | None = "own", timeout: float = 600, token: bool = True) -> Answer:
    """One request; `host` "own" sends the service's own Host header, None sends none at all;
    `token` sends the service's access token."""
    address = urlsplit(base_url)
    connection = http.client.HTTPConnection(address.hostname, address.port, timeout=timeout)
    try:
        connection.putrequest(method, path, skip_host=True, skip_accept_encoding=True)
        if host is not None:
            connection.putheader("Host", address.netloc if host == "own" else host)
        for name, value in {**(token_header() if token else {}), **(headers or {})}.items():
            connection.putheader(name, value)
        connection.putheader("Content-Length", str(len(body or b"")))
        connection.endheaders(body)
        response = connection.getresponse()
        return Answer(response.status, {k.lower(): v for k, v in response.getheaders()}, response.read())
    finally:
        connection.close()


def get(base_url: str, route: str, **query: str) -> Answer:
    text = "&".join(f"{name}={quote(value, safe='')}" for name, value in query.items())
    return call(base_url, "GET", f"{route}?{text}" if text else route)


def post(base_url: str, path: str, payload: Any) -> Answer:
    return call(base_url, "POST", path, json.dumps(payload).encode(), {"Content-Type": "application/json"})


@contextmanager
def running_service(extra_env: dict[str, str]) -> Iterator[tuple[str, list[bytes]]]:
    """A service process with extra environment; yields its address and, once it stopped, its log."""
    port = free_port()
    log: list[bytes] = []
    with tempfile.TemporaryFile() as output:
        process = subprocess.Popen(
            [sys.executable, "-m", "service", "--port", str(port)],
            env={**os.environ, "PYTHONPATH": str(BACKEND), **extra_env},
            stdout=output, stderr=subprocess.STDOUT,
        )
        url = f"http://127.0.0.1:{port}"
        try:
            wait_until_answers(f"{url}/health", process, log=output)
            yield url, log
        finally:
            process.terminate()
            process.wait(timeout=10)
            output.seek(0)
            log.append(output.read())


@contextmanager
def service_process(extra_env: dict[str, str]) -> Iterator[tuple[subprocess.Popen, str]]:
    """A service process of a test's own, with extra environment; yields the process and its address."""
    port = free_port()
    with tempfile.TemporaryFile() as log:
        process = subprocess.Popen([sys.executable, "-m", "service", "--port", str(port)],
                                   env={**os.environ, "PYTHONPATH": str(BACKEND), **extra_env},
                                   stdout=log, stderr=subprocess.STDOUT)
        try:
            wait_until_answers(f"http://127.0.0.1:{port}/health", process, log=log)
            yield process, f"http://127.0.0.1:{port}"
        finally:
            if process.poll() is None:
                process.kill()
            process.wait()


@contextmanager
def serving(app) -> Iterator[str]:
    """A service application of the test's own, served from this process on a free loopback port;
    yields its address. Its start and stop steps are left out: stopping ends every ffmpeg of the
    process, which would refuse the ffmpeg runs of the tests after it."""
    server = uvicorn.Server(uvicorn.Config(app, host="127.0.0.1", port=free_port(), lifespan="off", log_level="warning"))
    thread = threading.Thread(target=server.run, daemon=True)
    thread.start()
    try:
        deadline = time.monotonic() + 30
        while not server.started:
            assert thread.is_alive() and time.monotonic() < deadline, "the service never started"
            time.sleep(0.01)
        yield f"http://127.0.0.1:{server.config.port}"
    finally:
        server.should_exit = True
        thread.join(timeout=10)
