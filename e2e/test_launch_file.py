"""A file the desktop hands the program at start (a double-click in the file manager) opens in the editor."""

from pathlib import Path

from engine.edit.project_file import Project, write_project
from engine.edit.spans import Span
from ui import state, wait_for


def started_with(driver_url: str, app_binary: Path, file: Path):
    from webdriver import Session

    session = Session(driver_url, {"alwaysMatch": {
        "browserName": "Quillcut",
        "webkitgtk:browserOptions": {"binary": str(app_binary), "args": ["--automation", str(file)]},
    }})
    wait_for(lambda: session.execute("return document.readyState === 'complete' && Boolean(window.quillcut)"),
             what="the interface")
    return session


def test_a_project_given_at_start_opens_with_its_edit(driver_url, app_binary, backend_service, spoken_media, tmp_path):
    project = write_project(tmp_path / "my show.ruro", Project(
        spoken_media["wav"], {"words": spoken_media["words"], "segments": [], "language": "en"}, "base", (Span(1, 2),)),
        "2026-12-15T12:00:00.000Z")
    app = started_with(driver_url, app_binary, project)
    try:
        opened = wait_for(lambda: state(app, "videoPath", "cutRanges", "projectFilePath")["videoPath"] and
                          state(app, "videoPath", "cutRanges", "projectFilePath"), what="the project")
        assert opened["videoPath"] == str(spoken_media["wav"])
        assert [(c["start"], c["end"]) for c in opened["cutRanges"]] == [(1, 2)]
        assert opened["projectFilePath"] == str(project)
        # The address no longer names the file, so a reload would not open it again.
        assert "open=" not in app.execute("return window.location.href")
    finally:
        app.close()


def test_media_given_at_start_opens_and_is_transcribed(driver_url, app_binary, backend_service, spoken_media):
    app = started_with(driver_url, app_binary, spoken_media["wav"])
    try:
        wait_for(lambda: state(app, "videoPath")["videoPath"] == str(spoken_media["wav"]), what="the media")
        assert wait_for(lambda: state(app, "isTranscribing", "words")["isTranscribing"] or state(app, "words")["words"],
                        what="the transcription to start")
    finally:
        app.close()
