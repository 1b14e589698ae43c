"""Runs the service: `python -m service [--port N]`, bound to 127.0.0.1 only."""

import argparse
import os
import secrets

import uvicorn

from engine.ffmpeg import stop_everything
from service.app import create_app

DEFAULT_PORT = 8000
# Seconds a stopping service waits for open requests; its exports are ended at once, so little is needed.
STOP_GRACE_SECONDS = 2
# Whoever starts the service for the editor gives both the same token in this variable; the
# environment, unlike the argument list, is readable by the same user only.
TOKEN_VARIABLE = "QUILLCUT_SERVICE_TOKEN"


class Server(uvicorn.Server):
    """Ends the running exports' ffmpeg as soon as the stop is asked for, not after they finish (issue 19)."""

    def handle_exit(self, sig, frame) -> None:
        stop_everything("The export was stopped: the service is stopping")
        super().handle_exit(sig, frame)


def main() -> None:
    parser = argparse.ArgumentParser(prog="service", description=__doc__)
    parser.add_argument("--port", type=int, default=int(os.environ.get("PORT", DEFAULT_PORT)))
    options = parser.parse_args()
    token = os.environ.get(TOKEN_VARIABLE, "").strip()
    if not token:
        token = secrets.token_urlsafe(32)
        print(f"Service access token (start the editor with {TOKEN_VARIABLE}={token}): {token}", flush=True)
    config = uvicorn.Config(create_app(token), host="127.0.0.1", port=options.port, log_level="info",
                            timeout_graceful_shutdown=STOP_GRACE_SECONDS)
    Server(config).run()


if __name__ == "__main__":
    main()
