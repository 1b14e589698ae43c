"""Runs the service: `python -m service [--port N]`, bound to 127.0.0.1 only."""

import argparse
import os

import uvicorn

from engine.ffmpeg import stop_everything
from service.app import create_app

DEFAULT_PORT = 8000
# Seconds a stopping service waits for open requests; its exports are ended at once, so little is needed.
STOP_GRACE_SECONDS = 2


class Server(uvicorn.Server):
    """Ends the running exports' ffmpeg as soon as the stop is asked for, not after they finish (issue 19)."""

    def handle_exit(self, sig, frame) -> None:
        stop_everything("The export was stopped: the service is stopping")
        super().handle_exit(sig, frame)


def main() -> None:
    parser = argparse.ArgumentParser(prog="service", description=__doc__)
    parser.add_argument("--port", type=int, default=int(os.environ.get("PORT", DEFAULT_PORT)))
    options = parser.parse_args()
    config = uvicorn.Config(create_app(), host="127.0.0.1", port=options.port, log_level="info",
                            timeout_graceful_shutdown=STOP_GRACE_SECONDS)
    Server(config).run()


if __name__ == "__main__":
    main()
