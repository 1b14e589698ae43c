"""Raw HTTP to the service under test, with full control over the Host, Origin and Content-Type headers."""

import http.client
import json
import socket
import subprocess
import tempfile
import threading
from collections.abc import Iterator, Sequence
from contextlib import contextmanager
from dataclasses import dataclass
from typing import Any
from urllib.parse import quote, urlsplit

import uvicorn

from service.address import address_of, listening_socket
from test_support.service_token import token_header
from test_support.services import running
from test_support.waiting import wait_for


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


def send_unanswered(base_url: str, path: str, payload: Any) -> socket.socket:
    """Posts the request and leaves the connection open with its answer unread: closing it drops the request."""
    address = urlsplit(base_url)
    body = json.dumps(payload).encode()
    connection = socket.create_connection((address.hostname, address.port))
    headers = {"Host": address.netloc, "Content-Type": "application/json", **token_header(), "Content-Length": len(body)}
    connection.sendall(f"POST {path} HTTP/1.1\r\n".encode()
                       + "".join(f"{name}: {value}\r\n" for name, value in headers.items()).encode() + b"\r\n" + body)
    return connection


def read_answer(connection: socket.socket) -> tuple[int, Any]:
    """The status and JSON body of the answer on a connection from `send_unanswered`, read to its end."""
    received = b""
    while chunk := connection.recv(65536):
        received += chunk
    head, _, body = received.partition(b"\r\n\r\n")
    return int(head.split()[1]), json.loads(body)


def get(base_url: str, route: str, **query: str) -> Answer:
    text = "&".join(f"{name}={quote(value, safe='')}" for name, value in query.items())
    return call(base_url, "GET", f"{route}?{text}" if text else route)


def post(base_url: str, path: str, payload: Any) -> Answer:
    return call(base_url, "POST", path, json.dumps(payload).encode(), {"Content-Type": "application/json"})


@contextmanager
def running_service(extra_env: dict[str, str]) -> Iterator[tuple[str, list[bytes]]]:
    """A service process with extra environment; yields its address and, once it stopped, its log."""
    log: list[bytes] = []
    with tempfile.TemporaryFile() as output:
        try:
            with running(extra_env, output) as (_, url):
                yield url, log
        finally:
            output.seek(0)
            log.append(output.read())


@contextmanager
def service_process(extra_env: dict[str, str], prefix: Sequence[str] = ()) -> Iterator[tuple[subprocess.Popen, str]]:
    """A service process of a test's own, with extra environment, run by the command `prefix` when
    given; yields the process and its address."""
    with tempfile.TemporaryFile() as log, running(extra_env, log, prefix=prefix) as (process, url):
        yield process, url


@contextmanager
def serving(app) -> Iterator[str]:
    """A service application of the test's own, served from this process on a free loopback port;
    yields its address. Its start and stop steps are left out: stopping ends every ffmpeg of the
    process, which would refuse the ffmpeg runs of the tests after it."""
    listener = listening_socket(0)
    server = uvicorn.Server(uvicorn.Config(app, lifespan="off", log_level="warning"))
    thread = threading.Thread(target=server.run, kwargs={"sockets": [listener]}, daemon=True)
    thread.start()
    try:
        wait_for(lambda: server.started or not thread.is_alive(), every=0.01, what="the service to start")
        assert server.started, "the service ended as it started"
        yield address_of(listener)
    finally:
        server.should_exit = True
        thread.join(timeout=10)
