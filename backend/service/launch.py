"""Starts the editor with a processing service of its own: `python -m service.launch EDITOR [ARGS...]`.

The service listens on the default loopback port when it is free, else on any free one, so several
editors run side by side; the editor is given the service's address and a token made for this run
in its environment (which other local users cannot read). With an address already in the
environment (a service started by hand) no service is started and the editor is pointed at that one.
Closing the editor stops the service; stopping the launcher stops both.
"""

import os
import secrets
import signal
import subprocess
import sys

from service.address import ADDRESS_VARIABLE, TOKEN_VARIABLE, address_of, listening_socket


class Stopped(Exception):
    """The launcher was asked to stop."""


def _stop(signum, frame) -> None:
    raise Stopped(signum)


def _end(process: subprocess.Popen | None) -> None:
    if process is not None and process.poll() is None:
        process.terminate()
        process.wait()


def main(editor: list[str]) -> int:
    for signum in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(signum, _stop)
    env = dict(os.environ)
    service = running_editor = None
    try:
        if not env.get(ADDRESS_VARIABLE):
            env[TOKEN_VARIABLE] = secrets.token_urlsafe(32)
            with listening_socket() as listener:
                env[ADDRESS_VARIABLE] = address_of(listener)
                # The service inherits the listening socket: the editor's first requests wait in
                # its queue while the service starts, and none is refused.
                service = subprocess.Popen([sys.executable, "-m", "service", "--fd", str(listener.fileno())],
                                           env=env, pass_fds=(listener.fileno(),), stdin=subprocess.DEVNULL)
        running_editor = subprocess.Popen(editor, env=env)
        return running_editor.wait()
    except Stopped as stop:
        return 128 + stop.args[0]
    finally:
        # A second Ctrl+C while both stop must not leave the service behind.
        for signum in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            signal.signal(signum, signal.SIG_IGN)
        _end(running_editor)
        _end(service)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: python -m service.launch EDITOR [ARGS...]")
    sys.exit(main(sys.argv[1:]))
