"""Starts the editor with a processing service of its own: `python -m service.launch EDITOR [ARGS...]`.

The service listens on the default loopback port when it is free, else on any free one, so several
editors run side by side; the editor is given the service's address and a token made for this run
in its environment (which other local users cannot read). With an address already in the
environment (a service started by hand) no service is started and the editor is pointed at that one.
Closing the editor stops the service; stopping the launcher stops both. A service that ends while the
editor runs (killed, or short of memory) is started again on the same socket, so the editor's next
requests reach it at the same address.
"""

import os
import secrets
import signal
import subprocess
import sys
import threading
import time

from service.address import ADDRESS_VARIABLE, TOKEN_VARIABLE, address_of, listening_socket


class Stopped(Exception):
    """The launcher was asked to stop."""


def _stop(signum, frame) -> None:
    raise Stopped(signum)


# A service that cannot stay up is not started over and over: after this many ends in a row, each
# soon after its start, the editor is left to say that the service does not answer.
_QUICK_ENDS = 3
_QUICK_SECONDS = 10.0


def _end(process: subprocess.Popen | None) -> None:
    if process is not None and process.poll() is None:
        process.terminate()
        process.wait()


class OwnService:
    """The editor's own service on an inherited listening socket, started again whenever it ends
    while the editor runs."""

    def __init__(self, env: dict[str, str], listener) -> None:
        self._env, self._fd = env, listener.fileno()
        self._lock = threading.Lock()
        self._stopping = False
        self._process = self._start()
        threading.Thread(target=self._keep_up, name="service watch", daemon=True).start()

    def _start(self) -> subprocess.Popen:
        # The service inherits the listening socket: requests wait in its queue while it starts, and none is refused.
        return subprocess.Popen([sys.executable, "-m", "service", "--fd", str(self._fd)],
                                env=self._env, pass_fds=(self._fd,), stdin=subprocess.DEVNULL)

    def _keep_up(self) -> None:
        quick = 0
        while True:
            started = time.monotonic()
            self._process.wait()
            quick = quick + 1 if time.monotonic() - started < _QUICK_SECONDS else 0
            with self._lock:
                if self._stopping or quick >= _QUICK_ENDS:
                    return
                print("The processing service ended; starting it again.", file=sys.stderr, flush=True)
                self._process = self._start()

    def stop(self) -> None:
        with self._lock:
            self._stopping = True
            process = self._process
        _end(process)


def main(editor: list[str]) -> int:
    for signum in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(signum, _stop)
    env = dict(os.environ)
    service = running_editor = listener = None
    try:
        if not env.get(ADDRESS_VARIABLE):
            env[TOKEN_VARIABLE] = secrets.token_urlsafe(32)
            # Held open while the editor runs, for a service started again to listen on.
            listener = listening_socket()
            env[ADDRESS_VARIABLE] = address_of(listener)
            service = OwnService(env, listener)
        running_editor = subprocess.Popen(editor, env=env)
        return running_editor.wait()
    except Stopped as stop:
        return 128 + stop.args[0]
    finally:
        # A second Ctrl+C while both stop must not leave the service behind.
        for signum in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            signal.signal(signum, signal.SIG_IGN)
        _end(running_editor)
        if service is not None:
            service.stop()
        if listener is not None:
            listener.close()


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: python -m service.launch EDITOR [ARGS...]")
    sys.exit(main(sys.argv[1:]))
