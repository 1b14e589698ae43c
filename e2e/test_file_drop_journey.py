"""Files dropped onto the window from a file manager open in the editor, behind the unsaved-changes guard."""

from engine.edit.project_file import Project, write_project
from engine.edit.spans import Span
from ui import click_text, state, wait_for


def test_a_dropped_project_opens_and_dropped_media_waits_for_the_guard(app, drop, backend_service, spoken_media, tmp_path):
    project = write_project(tmp_path / "dropped show.ruro", Project(
        spoken_media["wav"], {"words": spoken_media["words"], "segments": [], "language": "en"}, "base", (Span(1, 2),)),
        "2026-12-15T12:00:00.000Z")

    drop(project)
    opened = wait_for(lambda: (s := state(app, "videoPath", "cutRanges", "projectFilePath"))["videoPath"] and s,
                      what="the dropped project")
    assert opened["projectFilePath"] == str(project)
    assert [(c["start"], c["end"]) for c in opened["cutRanges"]] == [(1, 2)]
    # The page never navigated to the file.
    assert app.execute("return location.href") == "quillcut://app/index.html"

    # An edit once the player knows the media's length (zones need it), so the next open must ask first.
    wait_for(lambda: state(app, "duration")["duration"], what="the media's length")
    app.execute("window.quillcut.store.addZone('cut', 3, 3.5)")
    assert len(state(app, "cutRanges")["cutRanges"]) == 2
    drop(spoken_media["mp4"])
    wait_for(lambda: "Save changes first?" in app.execute("return document.body.textContent"), what="the guard")
    assert state(app, "videoPath")["videoPath"] == str(spoken_media["wav"])
    click_text(app, "button", "Don't Save")
    wait_for(lambda: state(app, "videoPath")["videoPath"] == str(spoken_media["mp4"]), what="the dropped media")
