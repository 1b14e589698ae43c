"""What plays is what is exported: the whole source when nothing is cut, a silence pass's pauses gone from
the file, the pauses around a deleted word kept, and chapters and captions where their moments play."""

import json
import re
import subprocess
from pathlib import Path

import pytest

from engine.edit.spans import Span
from engine.edit.timeline import SpeedRange, output_time, pieces
from generated_media import probe_duration, speech_with_pauses
from test_editing_journey import select_words
from test_export_journey import export_through_panel
from ui import answer_file_dialog, click_text, press, state, wait_for

# One frame of the test pictures, which run at 25 frames a second.
FRAME = 1 / 25


def silences(path: Path, least: float) -> list[tuple[float, float]]:
    """Stretches of the file's sound quieter than -50 dB for at least `least` seconds."""
    done = subprocess.run(["ffmpeg", "-hide_banner", "-nostdin", "-i", str(path), "-af", f"silencedetect=n=-50dB:d={least}",
                           "-f", "null", "-"], capture_output=True, text=True, check=True)
    starts = [float(v) for v in re.findall(r"silence_start: (-?[\d.]+)", done.stderr)]
    ends = [float(v) for v in re.findall(r"silence_end: ([\d.]+)", done.stderr)]
    return list(zip(starts, ends + [probe_duration(path)] * (len(starts) - len(ends)), strict=True))


def played(source_silences, keep) -> list[tuple[float, float]]:
    """The silences the preview plays: the source's, within the kept spans, placed on the output and
    joined where a cut brings two together."""
    timeline = pieces(tuple(Span(k["start"], k["end"]) for k in keep), (), float("inf"))
    placed = []
    for start, end in source_silences:
        for span in keep:
            a, b = max(start, span["start"]), min(end, span["end"])
            if b > a:
                placed.append((output_time(a, timeline), output_time(b, timeline)))
    joined: list[list[float]] = []
    for a, b in sorted(placed):
        if joined and a - joined[-1][1] < 0.01:
            joined[-1][1] = max(joined[-1][1], b)
        else:
            joined.append([a, b])
    return [tuple(s) for s in joined]


def cut_total(cuts, duration) -> float:
    merged: list[list[float]] = []
    for start, end in sorted((max(c["start"], 0), min(c["end"], duration)) for c in cuts):
        if merged and start <= merged[-1][1]:
            merged[-1][1] = max(merged[-1][1], end)
        elif end > start:
            merged.append([start, end])
    return sum(end - start for start, end in merged)


def test_an_unedited_export_is_the_whole_source(app, backend_service, spoken_media, open_media, tmp_path):
    source = spoken_media["mp4"]
    duration = open_media(app, source, spoken_media["words"])
    assert duration == pytest.approx(probe_duration(source), abs=FRAME)
    output = tmp_path / "whole.mp4"
    export_through_panel(app, output)
    assert probe_duration(output, "a:0") == pytest.approx(probe_duration(source, "a:0"), abs=FRAME)
    assert probe_duration(output) == pytest.approx(probe_duration(source), abs=FRAME)


@pytest.mark.parametrize("kind", ["mp4", "wav"])
def test_a_silence_pass_leaves_its_pauses_out_of_the_export(app, backend_service, spoken_media, open_media, fill, tmp_path, kind):
    source = spoken_media[kind]
    open_media(app, source, spoken_media["words"])
    click_text(app, "button", "Trim Silence")
    click_text(app, "button", "Detect Pauses")
    wait_for(lambda: "Detected 2 pause ranges." in app.execute("return document.querySelector('.side-panel').textContent"),
             what="the detected pauses")
    click_text(app, "button", "Apply As New Group")
    cuts = state(app, "cutRanges")["cutRanges"]
    assert len(cuts) == 2

    output = tmp_path / f"tight.{kind}"
    export_through_panel(app, output)
    assert probe_duration(output) == pytest.approx(probe_duration(source) - cut_total(cuts, probe_duration(source)), abs=FRAME)
    # The pass keeps 80 ms before and 120 ms after the speech of each pause: nothing near the pauses' length is left.
    assert silences(output, 0.5) == []
    assert len(silences(source, 0.5)) == 2


def test_deleting_a_word_keeps_the_pauses_around_it_as_the_preview_plays_them(
    app, backend_service, open_media, transcribe, tmp_path_factory, tmp_path
):
    wav, _ = speech_with_pauses(tmp_path_factory.mktemp("filler") / "filler.wav",
                                ["so that was the news", "well", "today we talk about sound"], [0.8, 0.8])
    words = transcribe(wav)
    target = next(i for i, w in enumerate(words) if re.sub(r"[^a-z]", "", w["word"].lower()) == "well")
    open_media(app, wav, words)

    # Selected with a click on the word and deleted with the key, as a user does.
    select_words(app, target, target)
    press(app, "Delete")
    [cut] = wait_for(lambda: state(app, "cutRanges")["cutRanges"], what="the word's cut")
    assert cut["start"] <= words[target]["start"] and cut["end"] >= words[target]["end"]
    assert cut["start"] >= words[target - 1]["end"] and cut["end"] <= words[target + 1]["start"]
    keep = app.execute("return window.quillcut.store.getKeepSegments()")

    output = tmp_path / "no-filler.wav"
    export_through_panel(app, output)
    assert probe_duration(output) == pytest.approx(probe_duration(wav) - (cut["end"] - cut["start"]), abs=0.002)
    heard = silences(output, 0.2)
    expected = played(silences(wav, 0.2), keep)
    assert len(heard) == len(expected) and len(heard) >= 1
    for (start, end), (want_start, want_end) in zip(heard, expected, strict=True):
        assert start == pytest.approx(want_start, abs=0.03) and end == pytest.approx(want_end, abs=0.03)


def srt_cues(text: str) -> list[tuple[float, float, str]]:
    def seconds(stamp: str) -> float:
        h, m, rest = stamp.split(":")
        s, ms = rest.split(",")
        return int(h) * 3600 + int(m) * 60 + int(s) + int(ms) / 1000

    cues = []
    for block in text.strip().split("\n\n"):
        _, times, words = block.split("\n", 2)
        start, end = times.split(" --> ")
        cues.append((seconds(start), seconds(end), words))
    return cues


def test_chapters_and_captions_sit_where_their_moments_play(app, backend_service, spoken_media, open_media, fill, tmp_path):
    words = spoken_media["words"]
    source = spoken_media["mp4"]
    open_media(app, source, words)
    pauses = spoken_media["pauses"]
    # Two cuts in the middle of the pauses and the last phrase at one and a half times the speed.
    cuts = [(pauses[0][0] + 0.3, pauses[0][1] - 0.3), (pauses[1][0] + 0.2, pauses[1][1] - 0.2)]
    speed = (pauses[1][1], probe_duration(source))
    marks = [(0.4, "Hello"), (pauses[0][1] - 0.5, "Inside a cut"), (words[-2]["start"], "Thanks")]
    app.execute(
        """
        const [cuts, speed, marks] = arguments;
        const store = window.quillcut.store;
        for (const [start, end] of cuts) store.addZone("cut", start, end);
        store.addZone("speed", speed[0], speed[1], 1.5);
        for (const [time, label] of marks) store.addTimelineMarker(time, label);
        """,
        cuts, speed, marks,
    )
    keep = app.execute("return window.quillcut.store.getKeepSegments()")
    timeline = pieces(tuple(Span(k["start"], k["end"]) for k in keep), (SpeedRange(*speed, 1.5),), probe_duration(source))

    output = tmp_path / "chaptered.mp4"
    export_through_panel(app, output, {"Captions": "sidecar"}, fill)

    probed = json.loads(subprocess.run(["ffprobe", "-v", "error", "-show_chapters", "-of", "json", str(output)],
                                       capture_output=True, text=True, check=True).stdout)["chapters"]
    assert [c["tags"]["title"] for c in probed] == [label for _, label in marks]
    wanted = [0.0, *(output_time(t, timeline) for t, _ in marks[1:])]
    for chapter, want in zip(probed, wanted, strict=True):
        assert float(chapter["start_time"]) == pytest.approx(want, abs=FRAME)

    sidecar = srt_cues(output.with_suffix(".srt").read_text())
    assert sidecar, "the captions were written"
    first = 0
    for start, end, text in sidecar:
        cue = words[first:first + len(text.split())]
        assert start == pytest.approx(output_time(cue[0]["start"], timeline), abs=FRAME)
        assert end == pytest.approx(output_time(cue[-1]["end"], timeline), abs=FRAME)
        first += len(cue)

    # The transcript's own subtitles, written by the editor, tell the same times.
    fill(app, "Transcript format", "srt")
    click_text(app, ".export-transcript button", "Export")
    transcript = tmp_path / "transcript.srt"
    answer_file_dialog("Save File", str(transcript))
    written = wait_for(lambda: transcript.is_file() and transcript.read_text(), what="the transcript file")
    for (start, end, text), (other_start, other_end, other_text) in zip(srt_cues(written), sidecar, strict=True):
        assert text == other_text
        assert start == pytest.approx(other_start, abs=FRAME) and end == pytest.approx(other_end, abs=FRAME)

