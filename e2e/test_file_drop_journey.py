"""Files dropped onto the window from a file manager open in the editor, behind the unsaved-changes guard."""

import itertools
import subprocess
import threading
from pathlib import Path

import pytest

from engine.edit.project_file import Project, write_project
from engine.edit.spans import Span
from ui import click_text, state, wait_for

SOURCE = Path(__file__).with_name("drag_source.py")


def xdotool(*args: str) -> None:
    subprocess.run(["xdotool", *args], check=True)


@pytest.fixture
def drop(app):
    """Drags a file from a small GTK window (the system Python's) onto the middle of the app's window."""
    started = []

    def dropped(path: Path) -> None:
        rect = app.window_rect()
        source = subprocess.Popen(["/usr/bin/python3", str(SOURCE), str(path), "1450", "40"],
                                  stdout=subprocess.PIPE, text=True)
        started.append(source)
        said: list[str] = []

        def listen() -> None:
            for line in source.stdout:
                said.append(line.strip())

        threading.Thread(target=listen, daemon=True).start()
        wiggle = itertools.cycle([0, 1])

        def point_at(x: int, y: int) -> None:
            """Moves the pointer there or a pixel beside it, in turn, so that every move is news to the toolkits."""
            xdotool("mousemove", str(x + next(wiggle)), str(y))

        def pointing_until(at: tuple[int, int], line: str) -> None:
            def heard() -> bool:
                point_at(*at)
                return line in said

            wait_for(heard, every=0.05, what=lambda: f"the drag source to say {line!r}; it said {said}")

        wait_for(lambda: "ready" in said, what="the drag source to be shown")
        window = wait_for(lambda: subprocess.run(["xdotool", "search", "--name", "^Quillcut drag source$"],
                                                 capture_output=True, text=True).stdout.split(), what="the drag source")[0]
        geometry = dict(line.split("=") for line in subprocess.run(
            ["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True).stdout.split())
        start = (int(geometry["X"]) + 60, int(geometry["Y"]) + 40)
        end = (rect["x"] + rect["width"] * 3 // 4, rect["y"] + rect["height"] // 2)
        xdotool("mousemove", "--sync", str(start[0]), str(start[1]))
        xdotool("mousedown", "1")
        # The drag begins once the held pointer has moved past the toolkit's threshold.
        pointing_until((start[0] + 20, start[1]), "began")
        for step in range(1, 21):
            point_at(start[0] + (end[0] - start[0]) * step // 20, start[1] + (end[1] - start[1]) * step // 20)
        # A button released before the app has answered for the pointer's place drops nothing.
        pointing_until(end, "accepted")
        xdotool("mouseup", "1")
        wait_for(lambda: "ended" in said, what=lambda: f"the drag to end; the drag source said {said}")
        source.terminate()
        source.wait(timeout=10)

    yield dropped
    for source in started:
        if source.poll() is None:
            source.kill()
            source.wait(timeout=10)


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
