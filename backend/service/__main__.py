"""Runs the service on the loopback: `python -m service [--port N | --fd N]`.

With neither option it takes the default port when that is free, else any free one; `--fd` serves on
a socket its starter has already bound and listens on (the editor's launcher, the tests). Either
way it prints the address it serves on. `kill -USR1 PID` writes where each of its threads is to its
log, for a service that seems stuck.
"""

import argparse
import faulthandler
import os
import secrets
import signal
import socket
import sys

import uvicorn
from uvicorn.config import LOGGING_CONFIG

from service.address import ADDRESS_VARIABLE, TOKEN_VARIABLE, address_of, listening_socket
from service.app import create_app
from service.stopping import Stopping
from service.token_redaction import redacted_logging

# Seconds a stopping service waits for open requests; its exports are ended at once, so little is
# needed, and the whole stop must end well within STOP_BOUND_SECONDS.
STOP_GRACE_SECONDS = 2


class Server(uvicorn.Server):
    """Ends the running exports' ffmpeg as soon as the stop is asked for, not after they finish, and
    ends the process should the stop not be done within its bound."""

    def __init__(self, config: uvicorn.Config, stopping: Stopping) -> None:
        super().__init__(config)
        self._stopping = stopping

    def handle_exit(self, sig, frame) -> None:
        self._stopping.ask()
        super().handle_exit(sig, frame)


def main() -> None:
    parser = argparse.ArgumentParser(prog="service", description=__doc__)
    place = parser.add_mutually_exclusive_group()
    place.add_argument("--port", type=int, help="serve on this loopback port, or fail when it is taken")
    place.add_argument("--fd", type=int, help="serve on this already listening socket")
    options = parser.parse_args()
    try:
        listener = socket.socket(fileno=options.fd) if options.fd is not None else listening_socket(options.port)
    except OSError as failure:
        if options.fd is not None:
            parser.exit(1, f"The service cannot serve on the socket it was given ({options.fd}): {failure.strerror}.\n")
        where = f"port {options.port}" if options.port is not None else "any loopback port"
        parser.exit(1, f"The service cannot listen on {where}: {failure.strerror}. "
                       "Stop whatever holds it, or name another port.\n")
    address = address_of(listener)
    token = os.environ.get(TOKEN_VARIABLE, "").strip()
    if not token:
        token = secrets.token_urlsafe(32)
        print(f"Start the editor with this service: {ADDRESS_VARIABLE}={address} {TOKEN_VARIABLE}={token} make run",
              flush=True)
    print(f"The processing service listens at {address}", flush=True)
    config = uvicorn.Config(create_app(token), host=listener.getsockname()[0], port=listener.getsockname()[1],
                            log_level="info", log_config=redacted_logging(LOGGING_CONFIG),
                            timeout_graceful_shutdown=STOP_GRACE_SECONDS)
    log = sys.stderr.fileno()
    faulthandler.register(signal.SIGUSR1, file=log, all_threads=True)
    Server(config, Stopping(log)).run(sockets=[listener])


if __name__ == "__main__":
    main()
