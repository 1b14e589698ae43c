"""The real app driven through WebKitWebDriver, with a processing service of its own, for the
benchmarks that measure the editor window."""

import os
import subprocess
import tempfile
import urllib.error
import urllib.request
from collections.abc import Iterator
from contextlib import contextmanager
from pathlib import Path

from test_support.processes import free_port, wait_until_answers
from test_support.service_token import token_header
from ui import wait_for
from webdriver import Session

ROOT = Path(__file__).resolve().parents[1]
SERVICE_HEALTH = "http://127.0.0.1:8000/health"


def ensure_own_service() -> None:
    """Fails plainly when the service answering on the editor's port is another one (it refuses our token)."""
    try:
        urllib.request.urlopen(urllib.request.Request(SERVICE_HEALTH, headers=token_header()), timeout=5).close()
    except urllib.error.HTTPError as refusal:
        raise RuntimeError(f"another processing service holds port 8000 (it answers {refusal.code}); stop it first") from None


@contextmanager
def running_app(script_timeout_ms: int = 600_000) -> Iterator[Session]:
    """A session on a fresh app window, with a private data home; everything started ends with it."""
    with tempfile.TemporaryDirectory() as home:
        env = {**os.environ, "XDG_DATA_HOME": f"{home}/data", "XDG_CACHE_HOME": f"{home}/cache"}
        service = subprocess.Popen([str(ROOT / ".venv/bin/python"), "-m", "service", "--port", "8000"],
                                   env={**env, "PYTHONPATH": str(ROOT / "backend")},
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port = free_port()
        driver = subprocess.Popen(["/usr/bin/WebKitWebDriver", f"--port={port}"], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_until_answers(SERVICE_HEALTH, service, timeout=60)
            ensure_own_service()
            wait_until_answers(f"http://127.0.0.1:{port}/status", driver)
            session = Session(f"http://127.0.0.1:{port}", {"alwaysMatch": {
                "browserName": "Quillcut",
                "webkitgtk:browserOptions": {"binary": str(ROOT / "build/host/bin/quillcut"), "args": ["--automation"]}}},
                timeout=900)
            session.command("POST", "/timeouts", {"script": script_timeout_ms})
            # The page shows its editor to scripts once the service token has arrived.
            wait_for(lambda: session.execute("return Boolean(window.quillcut)"), timeout=60, what="the editor")
            try:
                yield session
            finally:
                session.close()
        finally:
            driver.terminate()
            service.terminate()
