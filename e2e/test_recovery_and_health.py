"""Coming back after a crash, and the service going away and returning."""

import json
import tempfile
import time

import pytest

from service.address import ADDRESS_VARIABLE, address_of
from test_support.services import running, unserved_port
from ui import click_text, state, wait_for

WORDS = [
    {"word": "kept", "start": 0.0, "end": 0.4, "confidence": 0.9},
    {"word": "words", "start": 0.5, "end": 0.9, "confidence": 0.9},
]


def test_recovering_the_autosave_after_a_restart(app, launch_app):
    payload = {
        "savedAt": int(time.time() * 1000) - 90_000,
        "videoPath": "/media/crashed.wav",
        "words": WORDS,
        "segments": [{"id": 0, "start": 0, "end": 0.9, "text": "kept words", "words": WORDS, "globalStartIndex": 0}],
        "cutRanges": [{"id": "cut_1", "start": 0.5, "end": 0.9}],
        "muteRanges": [],
        "gainRanges": [],
        "speedRanges": [],
        "globalGainDb": 0,
        "silenceTrimGroups": [],
        "transcriptionModel": "base",
        "language": "en",
        "markInTime": 0.1,
        "markOutTime": None,
        "timelineMarkers": [],
        "projectFilePath": "/projects/Interview.ruro",
    }
    app.execute_async(
        "window.quillcut.hostBridge.writeAutosave(arguments[0]).then(() => arguments[1](null))", json.dumps(payload)
    )
    app.close()

    restarted = launch_app()
    try:
        text = wait_for(
            lambda: restarted.execute("return document.querySelector('[role=dialog]')?.textContent ?? ''"),
            what="the recovery dialog",
        )
        assert "Recover unsaved work?" in text
        assert "Quillcut recovered “Interview” from 2 minutes ago." in text
        click_text(restarted, "button", "Recover")
        recovered = state(restarted, "videoPath", "words", "cutRanges", "markInTime", "projectFilePath")
        assert recovered == {
            "videoPath": "/media/crashed.wav",
            "words": WORDS,
            "cutRanges": payload["cutRanges"],
            "markInTime": 0.1,
            "projectFilePath": "/projects/Interview.ruro",
        }
        assert "Interview" in restarted.execute("return document.querySelector('.info-bar')?.textContent ?? ''")
        # The old autosave is gone; the recovered, still unsaved document may already have been saved anew.
        left = restarted.execute_async("window.quillcut.hostBridge.readAutosave().then(arguments[0])")
        assert left is None or json.loads(left)["savedAt"] > payload["savedAt"]
    finally:
        restarted.close()


@pytest.fixture(scope="module")
def unserved():
    """A port of this module's own where no service answers yet, given to the apps it starts."""
    with unserved_port() as held, pytest.MonkeyPatch.context() as patch:
        patch.setenv(ADDRESS_VARIABLE, address_of(held))
        yield held


def test_offline_banner_follows_the_service(unserved, app, app_home):
    banner = lambda: app.execute("return document.querySelector('.offline-banner')?.textContent ?? null")  # noqa: E731
    # A service that does not answer for the first 20 s is reported, not before.
    assert wait_for(banner, timeout=120, what="the offline banner") == "Backend disconnected — retrying..."

    with tempfile.TemporaryFile() as log, running(app_home, log, unserved):
        wait_for(lambda: banner() is None, timeout=120, what="the banner to go")
