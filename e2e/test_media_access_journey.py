"""The media the player plays from the service: a project whose recording moved says so and plays
once the file is located, and the access token the media's addresses carry never reaches a log."""

import shutil

import pytest

from engine.edit.project_file import Project, write_project
from engine.edit.spans import Span
from generated_media import picture_and_tone
from test_support.service_token import TOKEN
from ui import answer_file_dialog, click_text, state, wait_for

WORDS = [{"word": "tone", "start": 0.2, "end": 5.5, "confidence": 0.9}]

# Presses Play and gives the playhead once it has moved a second past where it started.
PLAY_A_SECOND = """
const done = arguments[arguments.length - 1];
const media = window.quillcut.playback.media.current;
const from = media.currentTime;
document.querySelector('button[aria-label="Play"]').click();
const look = () => (media.currentTime >= from + 1 ? (media.pause(), done(media.currentTime)) : requestAnimationFrame(look));
requestAnimationFrame(look);
"""


@pytest.fixture(scope="module")
def recording(tmp_path_factory):
    """Six seconds of a moving test picture over a tone."""
    return picture_and_tone(tmp_path_factory.mktemp("recorded") / "tone.mp4", 6)


def missing_media_notice(app) -> str | None:
    return app.execute("return document.querySelector('.media-missing[role=alert]')?.textContent ?? null")


def test_a_project_whose_media_moved_says_so_and_plays_once_located(app, backend_service, recording, tmp_path):
    recorded = tmp_path / "recorded" / "tone.mp4"
    recorded.parent.mkdir()
    shutil.copy(recording, recorded)
    project = write_project(tmp_path / "show.ruro", Project(recorded, {"words": WORDS, "segments": [], "language": "en"},
                                                             "base", (Span(1, 2),)), "2026-12-15T12:00:00.000Z")
    moved = tmp_path / "archive" / "tone.mp4"
    moved.parent.mkdir()
    shutil.move(recorded, moved)

    click_text(app, "button", "File")
    click_text(app, "[role=menuitem]", "Load Project")
    answer_file_dialog("Open File", str(project))
    notice = wait_for(lambda: missing_media_notice(app), what="the notice that the media cannot be found")
    assert str(recorded) in notice

    click_text(app, "button", "Locate File…")
    answer_file_dialog("Open File", str(moved))
    wait_for(lambda: state(app, "duration")["duration"] > 0, what="the player to learn the located media's length")
    assert missing_media_notice(app) is None
    located = state(app, "videoPath", "cutRanges")
    assert (located["videoPath"], [(c["start"], c["end"]) for c in located["cutRanges"]]) == (str(moved), [(1, 2)])
    assert app.execute_async(PLAY_A_SECOND) >= 1


def test_no_log_line_of_a_journey_holds_the_access_token(app, backend_service, recording, open_media, host_log,
                                                         service_log):
    open_media(app, recording, WORDS)
    app.execute_async(PLAY_A_SECOND)
    # A failure quoting the address the player plays from, as one of the player's might.
    app.execute("setTimeout(() => { throw new Error(`cannot play ${document.querySelector('.player-video').src}`); })")
    wait_for(lambda: "[Frontend Error] cannot play" in host_log(), what="the page's error report")
    assert TOKEN in app.execute("return document.querySelector('.player-video').src"), "the media's address holds the token"
    logs = {"host": host_log(), "service": service_log()}
    assert {name: TOKEN in text for name, text in logs.items()} == {"host": False, "service": False}
    # The lines are there, with the token hidden: the error report and the page's console lines, and the
    # service's record of the media requests.
    assert logs["host"].count("cannot play http://127.0.0.1") >= 2 and "token=[redacted]" in logs["host"]
    assert "GET /file?path=" in logs["service"] and "token=[redacted]" in logs["service"]
