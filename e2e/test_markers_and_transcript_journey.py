"""Chapter markers reach the clipboard as chapter lines; the transcript leaves as text and subtitles of the kept words."""

import re
import subprocess

import opentimelineio as otio
import pytest

from test_kept_time_journey import srt_cues
from ui import answer_file_dialog, click_text, wait_for


def webdriver_click(app, text: str) -> None:
    """A click the page counts as the user's own, as the clipboard requires."""
    element = app.command("POST", "/element", {"using": "xpath", "value": f"//button[normalize-space()='{text}']"})
    app.command("POST", f"/element/{next(iter(element.values()))}/click")


def pasted(app) -> str:
    """What the system clipboard holds, pasted with the keyboard into a fresh text area of the page."""
    app.execute(
        "const area = document.createElement('textarea'); area.id = 'paste-target';"
        "document.body.appendChild(area); area.focus();"
    )
    subprocess.run(["xdotool", "key", "ctrl+v"], check=True)
    return wait_for(lambda: app.execute("return document.getElementById('paste-target').value"), what="the pasted text")


def test_markers_copy_as_chapter_lines(app, backend_service, spoken_media, open_media, fill):
    open_media(app, spoken_media["wav"], spoken_media["words"])
    click_text(app, "button", "Chapter Marks")
    for time_s, label in [(4.25, "Thanks"), (0, "Intro"), (2.5, "")]:
        app.execute("window.quillcut.store.setCurrentTime(arguments[0])", time_s)
        fill(app, "Marker label", label)
        click_text(app, "button", "Add")

    listed = app.execute("return [...document.querySelectorAll('[aria-label=\"Markers\"] li')].map((li) => li.textContent)")
    assert [re.sub(r"[✎✕]", "", row) for row in listed] == ["0.00sIntro", "2.50sMarker", "4.25sThanks"]

    click_text(app, "button", "Chapters (3)")
    webdriver_click(app, "Copy as YouTube timestamps")
    assert pasted(app) == "00:00 Intro\n00:02 Marker\n00:04 Thanks"


def kept(words, cut):
    return [w for w in words if not (w["start"] >= cut[0] and w["end"] <= cut[1])]


@pytest.mark.parametrize("fmt", ["txt", "srt"])
def test_transcript_export_holds_the_kept_words(app, backend_service, spoken_media, open_media, fill, tmp_path, fmt):
    words = spoken_media["words"]
    open_media(app, spoken_media["mp4"], words)
    # Cuts the second and third words whole and only half of the fourth.
    cut = (words[1]["start"], (words[3]["start"] + words[3]["end"]) / 2)
    app.execute("window.quillcut.store.addZone('cut', ...arguments[0])", cut)

    click_text(app, "button", "Export")
    fill(app, "Transcript format", fmt)
    click_text(app, ".export-transcript button", "Export")
    target = tmp_path / f"words.{fmt}"
    answer_file_dialog("Save File", str(target))
    text = wait_for(lambda: target.is_file() and target.read_text(), what="the transcript file")

    remaining = kept(words, cut)
    assert [w["word"] for w in remaining] == [words[0]["word"], *[w["word"] for w in words[3:]]]
    if fmt == "txt":
        assert text == " ".join(w["word"] for w in remaining)
    else:
        # Times where the words play in the export: after the cut, earlier by its length; the
        # partly cut word starts at the joint.
        def played(t: float) -> float:
            return t if t < cut[0] else cut[0] if t < cut[1] else t - (cut[1] - cut[0])

        cues = [remaining[i : i + 8] for i in range(0, len(remaining), 8)]
        written = srt_cues(text)
        assert [words for _, _, words in written] == [" ".join(w["word"] for w in cue) for cue in cues]
        for (start, end, _), cue in zip(written, cues, strict=True):
            assert start == pytest.approx(played(cue[0]["start"]), abs=0.0011)
            assert end == pytest.approx(played(cue[-1]["end"]), abs=0.0011)


@pytest.mark.parametrize("fmt", ["xmeml", "fcpxml"])
def test_a_timeline_hand_off_carries_the_markers(app, backend_service, spoken_media, open_media, fill, tmp_path, fmt):
    open_media(app, spoken_media["mp4"], spoken_media["words"])
    for time_s, label in [(0.5, "Intro"), (2.0, "Middle"), (4.0, "End")]:
        app.execute("window.quillcut.store.addTimelineMarker(arguments[0], arguments[1])", time_s, label)

    click_text(app, "button", "Export")
    fill(app, "Timeline format", fmt)
    # One click opens the save dialog: the journey fails if it takes a second.
    click_text(app, ".export-timeline button", "Export Timeline")
    target = tmp_path / f"edit.{'xml' if fmt == 'xmeml' else fmt}"
    answer_file_dialog("Save File", str(target))
    wait_for(target.is_file, what="the timeline file")

    read = otio.adapters.read_from_file(str(target))
    markers = [*read.tracks.markers, *(m for clip in read.find_clips() for m in clip.markers)]
    assert sorted(m.name for m in markers) == ["End", "Intro", "Middle"]
