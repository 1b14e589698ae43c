"""Runs the real Quillcut binary under WebKitWebDriver; needs an X display (make test uses Xvfb)."""

import json
import os
import signal
import subprocess
import sys
import tempfile
import urllib.request
import warnings
from pathlib import Path
from typing import BinaryIO

import pytest

from service.address import ADDRESS_VARIABLE, address_of
from test_support.processes import free_port, wait_until_answers, written
from test_support.service_token import token_header
from test_support.services import running, unserved_port
from test_support.waiting import wait_for
from webdriver import Session

ROOT = Path(__file__).resolve().parents[1]
DRIVER = "/usr/bin/WebKitWebDriver"
# Each driver's process id by its address: the apps it starts share its process group.
_DRIVERS: dict[str, int] = {}
# Each driver's log by its address, which the apps it starts write both their streams to.
_LOGS: dict[str, BinaryIO] = {}


@pytest.fixture(scope="session")
def app_binary() -> Path:
    return ROOT / "build" / "host" / "bin" / "quillcut"


@pytest.fixture(scope="session")
def app_home(tmp_path_factory):
    """A private data and cache home, so runs neither read nor leave the user's own settings."""
    home = tmp_path_factory.mktemp("home")
    return {"XDG_DATA_HOME": str(home / "data"), "XDG_CACHE_HOME": str(home / "cache")}


@pytest.fixture
def driver_url(app_home):
    """A WebKitWebDriver for one test. It runs in a process group of its own with the apps it
    starts, so a window that will not close ends with the test instead of holding the driver's
    one session slot for every test after it."""
    if not os.environ.get("DISPLAY"):
        pytest.fail("the end-to-end tests need an X display; run them through make test")
    port = free_port()
    with tempfile.TemporaryFile() as log:
        process = subprocess.Popen(
            [DRIVER, f"--port={port}"],
            env={**os.environ, **app_home},
            stdout=log,
            stderr=log,
            start_new_session=True,
        )
        url = f"http://127.0.0.1:{port}"
        wait_until_answers(f"{url}/status", process, log=log)
        _DRIVERS[url], _LOGS[url] = process.pid, log
        yield url
        _DRIVERS.pop(url, None)
        _LOGS.pop(url, None)
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait(timeout=10)


@pytest.fixture
def host_log(driver_url):
    """Reads what the test's app windows have written so far on either stream: the host's log, and the
    page's console lines, which its web process prints."""
    log = _LOGS[driver_url]
    return lambda: written(log)


def _live_processes_in_group(group: int) -> list[int]:
    """The running (not zombie) processes of a process group, its leader left out."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            fields = (Path("/proc") / pid / "stat").read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[2]) == group and int(pid) != group and fields[0] != "Z":
            found.append(int(pid))
    return found


def start_app(driver_url: str, app_binary: Path) -> Session:
    """Starts the app in a new automation session and waits until its interface has loaded."""
    # Under load an app closed a moment ago may still be ending (its web process outlives it
    # briefly); a session requested meanwhile was seen to hang, so start only once it is gone.
    if driver := _DRIVERS.get(driver_url):
        wait_for(lambda: not _live_processes_in_group(driver), timeout=120, every=0.05, what="the app closed before to end")
    session = Session(
        driver_url,
        {
            "alwaysMatch": {
                "browserName": "Quillcut",
                "webkitgtk:browserOptions": {"binary": str(app_binary), "args": ["--automation"]},
            }
        },
    )
    # Scripts that sample playback run for seconds of media time, which a loaded machine stretches.
    session.command("POST", "/timeouts", {"script": 300_000})
    wait_for(lambda: session.execute("return document.readyState") == "complete"
             and session.execute("return Boolean(window.quillcut)"), timeout=120, every=0.05, what="the interface to load")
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
    try:
        session.close()
    except OSError as failure:
        # The driver fixture ends the app with its process group; the test's own checks stand.
        warnings.warn(f"the app window did not close: {failure}", stacklevel=2)


# The apps take the service's address from the environment the tests run in, as from the launcher.
# Outside a module with a service of its own they are given one where no service answers.
_UNSERVED = unserved_port()
os.environ[ADDRESS_VARIABLE] = address_of(_UNSERVED)


@pytest.fixture(scope="module")
def _service_and_log(app_home):
    with tempfile.TemporaryFile() as log, running(app_home, log) as (_, url), pytest.MonkeyPatch.context() as patch:
        patch.setenv(ADDRESS_VARIABLE, url)
        yield url, log


@pytest.fixture(scope="module")
def backend_service(_service_and_log):
    """A processing service for one test module, on a free port (so a module can also see the app
    without it, and two test runs never meet); the apps started meanwhile are given its address.
    The service and the app both take the token from the environment the tests run in."""
    return _service_and_log[0]


@pytest.fixture
def service_log(_service_and_log):
    """Reads what the module's service has logged so far."""
    return lambda: written(_service_and_log[1])


# Spoken media for the editing journeys: espeak-ng phrases between pauses of known edges.
sys.path.insert(0, str(ROOT / "backend" / "tests"))
from generated_media import ffmpeg, probe_duration, speech_with_pauses  # noqa: E402

SPOKEN_PHRASES = ["good morning everyone", "the yellow bananas are ripe", "thank you for listening"]
SPOKEN_PAUSES = [1.5, 1.0]


@pytest.fixture(scope="module")
def transcribe(backend_service):
    """The words the service hears in a whole file, in its seconds."""

    def words_of(path: Path) -> list[dict]:
        body = json.dumps({"file_path": str(path), "start": 0, "end": probe_duration(path)}).encode()
        request = urllib.request.Request(
            f"{backend_service}/transcribe/segment", data=body, headers={"Content-Type": "application/json", **token_header()}
        )
        with urllib.request.urlopen(request, timeout=300) as answer:
            return json.loads(answer.read())["words"]

    return words_of


@pytest.fixture(scope="module")
def spoken_media(tmp_path_factory, transcribe):
    """Three phrases with pauses of 1.5 s and 1 s, as WAV and as MP4 on a flat grey picture, and their words."""
    folder = tmp_path_factory.mktemp("spoken")
    wav, pauses = speech_with_pauses(folder / "talk.wav", SPOKEN_PHRASES, SPOKEN_PAUSES)
    mp4 = folder / "talk.mp4"
    # The picture is given the sound's length: where -shortest ends an endless source depends on
    # how far its encoder ran ahead, which varies with the core count.
    ffmpeg("-f", "lavfi", "-i", f"color=c=gray:s=320x240:r=25:d={probe_duration(wav)}", "-i", str(wav),
           "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", str(mp4))
    return {"wav": wav, "mp4": mp4, "pauses": pauses, "words": transcribe(wav)}


@pytest.fixture
def open_media():
    """Opens media in the editor with a transcript already made, and waits until the player knows its length."""

    def opened(app: Session, path: Path, words: list[dict]) -> float:
        app.execute(
            """
            const [path, words] = arguments;
            const store = window.quillcut.store;
            store.loadVideo(path);
            const segment = {id: 0, start: words[0].start, end: words[words.length - 1].end, text: '', words};
            store.setTranscription({words, segments: [segment], language: 'en'});
            """,
            str(path),
            words,
        )
        player = lambda: app.execute(  # noqa: E731
            "const m = document.querySelector('video, audio');"
            "return m && {ready: m.readyState, network: m.networkState, error: m.error && m.error.message}"
        )
        return wait_for(lambda: app.execute("return window.quillcut.store.getState().duration"), timeout=120, every=0.1,
                        what=lambda: f"the player to learn the media's length; it shows {player()}")

    return opened


SET_VALUE = """
const [label, value] = arguments;
const field = document.querySelector(`input[aria-label="${label}"], select[aria-label="${label}"]`);
const choice = field instanceof HTMLSelectElement;
Object.getOwnPropertyDescriptor((choice ? HTMLSelectElement : HTMLInputElement).prototype, 'value').set.call(field, value);
field.dispatchEvent(new Event(choice ? 'change' : 'input', {bubbles: true}));
"""


@pytest.fixture
def fill():
    """Enters a value into the text field or choice list with that label, as typing or choosing would."""
    return lambda app, label, value: app.execute(SET_VALUE, label, value)
