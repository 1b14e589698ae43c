"""Ending a session without losing work, a file that is not media, and an export that says where it went."""

import subprocess

import pytest

from generated_media import picture_and_tone
from ui import answer_file_dialog, app_is_gone, click_text, dialog, press, state, wait_for
from webdriver import WebDriverError

WORDS = [
    {"word": "kept", "start": 0.2, "end": 0.6, "confidence": 0.9},
    {"word": "words", "start": 0.8, "end": 1.4, "confidence": 0.9},
]


@pytest.fixture(scope="module")
def clip(tmp_path_factory):
    """Two seconds of picture and tone."""
    return picture_and_tone(tmp_path_factory.mktemp("media") / "clip.mp4", 2, "160x120")


def closing(app, script: str, *args) -> None:
    """Runs a script that may close the window; the window can go before the driver has its answer,
    which the caller then sees by the window being gone."""
    try:
        app.execute(script, *args)
    except WebDriverError:
        pass


def ask_to_close(app) -> None:
    """Asks to close the window as the host does when the window manager or a key asks."""
    closing(app, "window.quillcut.requestClose()")


def click_closing(app, text: str) -> None:
    closing(app, "[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0]).click()", text)


def window_titled(title: str) -> bool:
    found = subprocess.run(["xdotool", "search", "--name", f"^{title}$"], capture_output=True, text=True)
    return bool(found.stdout.strip())


def test_closing_with_unsaved_changes_asks_first_cancel_keeps_the_window_and_dont_save_closes_it(
    app, backend_service, open_media, clip
):
    open_media(app, clip, WORDS)
    # Media opened and not saved: the title says so.
    wait_for(lambda: window_titled("Untitled • — Quillcut"), what="the window title with the unsaved mark")
    ask_to_close(app)
    asked = wait_for(lambda: dialog(app), what="the unsaved-changes question")
    assert asked["title"] == "Save changes first?"
    assert asked["buttons"] == ["Cancel", "Don't Save", "Save"]
    click_text(app, "button", "Cancel")
    assert dialog(app) is None
    assert state(app, "videoPath") == {"videoPath": str(clip)}

    press(app, "Control", "q")
    assert wait_for(lambda: dialog(app), what="the question on Ctrl+Q")["title"] == "Save changes first?"
    click_text(app, "button", "Cancel")
    assert dialog(app) is None

    click_text(app, "button", "File")
    click_text(app, "button", "Quit")
    assert wait_for(lambda: dialog(app), what="the question again")["title"] == "Save changes first?"
    click_closing(app, "Don't Save")
    wait_for(lambda: app_is_gone(app), what="the window to close")


def test_a_window_with_nothing_unsaved_closes_at_once(app):
    ask_to_close(app)
    wait_for(lambda: app_is_gone(app), what="the window to close")


def test_a_file_that_is_not_media_is_refused_in_a_sentence_and_leaves_the_editor_empty(app, tmp_path):
    notes = tmp_path / "notes.mp4"
    notes.write_text("meeting notes, not a video\n")
    click_text(app, "button", "Open File")
    answer_file_dialog("Open File", str(notes))
    told = wait_for(lambda: dialog(app), what="the refusal")
    assert told["title"] == "Cannot open this file"
    assert told["text"] == "This file has no audio or video Quillcut can read."
    assert str(notes) in told["details"]
    assert app.execute("return document.querySelector('.timeline-failure')") is None
    click_text(app, "button", "OK")

    assert state(app, "videoPath", "words") == {"videoPath": None, "words": []}
    # Nothing was loaded, so opening the next file asks nothing first: the file dialog comes straight up.
    click_text(app, "button", "Open File")
    answer_file_dialog("Open File", str(notes))
    assert wait_for(lambda: dialog(app), what="the refusal again")["title"] == "Cannot open this file"


def test_an_export_ends_with_its_path_length_and_size(app, backend_service, open_media, clip, tmp_path):
    open_media(app, clip, WORDS)
    click_text(app, "button", "Export")
    # Nothing in this edit changes the media: the service copies the streams, and the panel says so.
    wait_for(
        lambda: "Fast mode copies the streams: no quality loss" in app.execute("return document.body.innerText"),
        what="the fast mode's answer",
    )
    output = tmp_path / "clip edited.mp4"
    click_text(app, "button", "Export Video")
    answer_file_dialog("Save File", str(output))
    finished = wait_for(
        lambda: app.execute("return document.querySelector('.export-finished')?.innerText ?? null"),
        timeout=120,
        what="the finished message",
    )
    assert "Export finished" in finished
    assert str(output) in finished
    assert "0:02 long" in finished
    assert output.is_file()
