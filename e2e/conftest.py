"""Runs the real Quillcut binary under WebKitWebDriver; needs an X display (make test uses Xvfb)."""

import os
import subprocess
import time
import urllib.request
from pathlib import Path

import pytest

from test_support.processes import free_port, wait_until_answers
from webdriver import Session

ROOT = Path(__file__).resolve().parents[1]
DRIVER = "/usr/bin/WebKitWebDriver"


@pytest.fixture(scope="session")
def app_binary() -> Path:
    return ROOT / "build" / "host" / "bin" / "quillcut"


@pytest.fixture(scope="session")
def app_home(tmp_path_factory):
    """A private data and cache home, so runs neither read nor leave the user's own settings."""
    home = tmp_path_factory.mktemp("home")
    return {"XDG_DATA_HOME": str(home / "data"), "XDG_CACHE_HOME": str(home / "cache")}


@pytest.fixture(scope="session")
def driver_url(app_home):
    if not os.environ.get("DISPLAY"):
        pytest.fail("the end-to-end tests need an X display; run them through make test")
    port = free_port()
    process = subprocess.Popen(
        [DRIVER, f"--port={port}"], env={**os.environ, **app_home}, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE
    )
    url = f"http://127.0.0.1:{port}"
    wait_until_answers(f"{url}/status", process)
    yield url
    process.terminate()
    process.wait(timeout=10)


def start_app(driver_url: str, app_binary: Path) -> Session:
    """Starts the app in a new automation session and waits until its interface has loaded."""
    session = Session(
        driver_url,
        {
            "alwaysMatch": {
                "browserName": "Quillcut",
                "webkitgtk:browserOptions": {"binary": str(app_binary), "args": ["--automation"]},
            }
        },
    )
    deadline = time.monotonic() + 20
    while session.execute("return document.readyState") != "complete" or not session.execute(
        "return Boolean(window.quillcut)"
    ):
        if time.monotonic() > deadline:
            raise RuntimeError("the interface did not load")
        time.sleep(0.05)
    return session


@pytest.fixture
def launch_app(driver_url, app_binary):
    """Starts another app window on demand; the caller closes it."""
    return lambda: start_app(driver_url, app_binary)


@pytest.fixture
def app(driver_url, app_binary, app_home):
    """A fresh app window, closed after the test. An autosave left by an earlier test would
    greet it with the recovery dialog, so every test starts without one."""
    (Path(app_home["XDG_DATA_HOME"]) / "com.quillcut.app" / "autosave.json").unlink(missing_ok=True)
    session = start_app(driver_url, app_binary)
    yield session
    session.close()


SERVICE_URL = "http://127.0.0.1:8000"


@pytest.fixture(scope="module")
def backend_service(app_home):
    """The processing service at the address the app uses, for one test module (so a module can
    also see the app without it); one already running there is reused."""
    try:
        urllib.request.urlopen(f"{SERVICE_URL}/health", timeout=1).close()
        yield SERVICE_URL
        return
    except OSError:
        pass
    process = subprocess.Popen(
        [str(ROOT / ".venv" / "bin" / "python"), "-m", "service", "--port", "8000"],
        env={**os.environ, **app_home, "PYTHONPATH": str(ROOT / "backend")},
        stdout=subprocess.DEVNULL,
        stderr=subprocess.PIPE,
    )
    wait_until_answers(f"{SERVICE_URL}/health", process, timeout=60)
    yield SERVICE_URL
    process.terminate()
    process.wait(timeout=10)
