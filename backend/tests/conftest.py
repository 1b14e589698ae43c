"""Fixtures that run the real service on a free loopback port."""

import os
import subprocess
import sys
import tempfile
from pathlib import Path

import pytest

from test_support import service_token  # noqa: F401 - puts the services' access token in the environment
from test_support.processes import free_port, wait_until_answers

BACKEND = Path(__file__).resolve().parents[1]


@pytest.fixture(scope="session")
def service_url():
    """Base address of a service process started for this test session."""
    port = free_port()
    with tempfile.TemporaryFile() as log:
        process = subprocess.Popen(
            [sys.executable, "-m", "service", "--port", str(port)],
            env={**os.environ, "PYTHONPATH": str(BACKEND)},
            stdout=subprocess.DEVNULL,
            stderr=log,
        )
        url = f"http://127.0.0.1:{port}"
        wait_until_answers(f"{url}/health", process, log=log)
        yield url
        process.terminate()
        process.wait(timeout=10)
