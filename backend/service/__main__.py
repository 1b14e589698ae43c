"""Runs the service: `python -m service [--port N]`, bound to 127.0.0.1 only."""

import argparse
import os

import uvicorn

from service.app import create_app

DEFAULT_PORT = 8000


def main() -> None:
    parser = argparse.ArgumentParser(prog="service", description=__doc__)
    parser.add_argument("--port", type=int, default=int(os.environ.get("PORT", DEFAULT_PORT)))
    options = parser.parse_args()
    uvicorn.run(create_app(), host="127.0.0.1", port=options.port, log_level="info")


if __name__ == "__main__":
    main()
