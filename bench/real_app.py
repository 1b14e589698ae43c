"""The real app driven through WebKitWebDriver, with a processing service of its own, for the
benchmarks that measure the editor window."""

import os
import subprocess
import tempfile
from collections.abc import Iterator
from contextlib import contextmanager
from pathlib import Path

from scratch import scratch_folder
from service.address import ADDRESS_VARIABLE
from test_support.processes import free_port, wait_until_answers
from test_support.services import start_service
from test_support.waiting import wait_for
from webdriver import Session

ROOT = Path(__file__).resolve().parents[1]


@contextmanager
def running_app(script_timeout_ms: int = 600_000, env: dict[str, str] | None = None) -> Iterator[Session]:
    """A session on a fresh app window, with a private data home and `env` added to its environment;
    everything started ends with it."""
    with scratch_folder() as home, tempfile.TemporaryFile(dir=home) as log:
        env = {**os.environ, **(env or {}), "XDG_DATA_HOME": f"{home}/data", "XDG_CACHE_HOME": f"{home}/cache"}
        service, address = start_service(env, log)
        port = free_port()
        driver = subprocess.Popen(["/usr/bin/WebKitWebDriver", f"--port={port}"], env={**env, ADDRESS_VARIABLE: address},
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_until_answers(f"http://127.0.0.1:{port}/status", driver)
            session = Session(f"http://127.0.0.1:{port}", {"alwaysMatch": {
                "browserName": "Quillcut",
                "webkitgtk:browserOptions": {"binary": str(ROOT / "build/host/bin/quillcut"), "args": ["--automation"]}}},
                timeout=900)
            session.command("POST", "/timeouts", {"script": script_timeout_ms})
            # The page shows its editor to scripts once the service's address and token have arrived.
            wait_for(lambda: session.execute("return Boolean(window.quillcut)"), timeout=60, what="the editor")
            try:
                yield session
            finally:
                session.close()
        finally:
            driver.terminate()
            service.terminate()
