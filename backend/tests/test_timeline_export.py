"""The edit handed to editing suites: each format read back by the same library holds the kept spans."""

from pathlib import Path

import opentimelineio as otio
import pytest

from engine.base.errors import EngineError
from engine.edit.chapters import Chapter
from engine.edit.spans import Span
from engine.edit.timeline import SpeedRange
from engine.export.handoff import FORMATS, TimelineJob, write_timeline
from generated_media import ffmpeg

FPS = 25


@pytest.fixture(scope="module")
def media(tmp_path_factory) -> dict[str, Path]:
    folder = tmp_path_factory.mktemp("suite media")
    made = {"talk": folder / "talk.mp4", "clip": folder / "clip.mp4", "music": folder / "music.wav"}
    ffmpeg("-f", "lavfi", "-i", f"testsrc=size=160x120:rate={FPS}:duration=10", "-f", "lavfi", "-i", "sine=d=10",
           "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", str(made["talk"]))
    ffmpeg("-f", "lavfi", "-i", f"color=c=red:size=160x120:rate={FPS}:duration=2", "-f", "lavfi", "-i", "sine=d=2",
           "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", str(made["clip"]))
    ffmpeg("-f", "lavfi", "-i", "sine=f=900:d=30", str(made["music"]))
    made["sound"] = folder / "talk.mp3"
    ffmpeg("-i", str(made["talk"]), "-vn", str(made["sound"]))
    return made


KEEP = (Span(0, 2), Span(3, 6), Span(8, 10))


def _ranges(track) -> list[tuple[float, float]]:
    return [(round(c.source_range.start_time.to_seconds(), 3), round(c.source_range.end_time_exclusive().to_seconds(), 3))
            for c in track.find_clips()]


@pytest.mark.parametrize("format", list(FORMATS))
def test_each_format_reads_back_with_the_kept_spans_in_order(media, tmp_path, format):
    output = tmp_path / f"edit{FORMATS[format][1]}"
    job = TimelineJob(media["talk"], output, format, KEEP, speeds=(SpeedRange(4, 6, 2.0),),
                      mutes=(Span(0.5, 1),), gains=((Span(8, 9), -6.0),), markers=(Chapter(3.5, "Middle"),),
                      clips=(media["clip"],), music=media["music"])
    write_timeline(job)
    read = otio.adapters.read_from_file(str(output))
    main = read.video_tracks()[0] if read.video_tracks() else read.audio_tracks()[0]
    talk = [c for c in main.find_clips() if "talk" in c.media_reference.target_url]
    assert _ranges(otio.schema.Track(children=[c.clone() for c in talk])) == [(0, 2), (3, 4), (4, 6), (8, 10)]
    assert all(Path(c.media_reference.target_url.removeprefix("file://")).name == "talk.mp4" for c in talk)
    if format != "edl":
        assert [c.name for c in main.find_clips()][-1] == "clip"
    if format == "otio":
        assert [m.marked_range.start_time.to_seconds() for m in read.tracks.markers] == [pytest.approx(2.5, abs=1 / FPS)]
        assert [e.time_scalar for c in talk for e in c.effects if isinstance(e, otio.schema.LinearTimeWarp)] == [2.0]
        assert [t.name for t in read.tracks] == ["Picture", "Sound", "Music"]


def _markers_at_output_times(read: otio.schema.Timeline) -> list[tuple[str, float]]:
    """Every marker the file holds, on the timeline or on a clip, at the time it plays in the edit."""
    found = [(m.name, m.marked_range.start_time.to_seconds()) for m in read.tracks.markers]
    for clip in read.find_clips():
        placed = clip.range_in_parent().start_time - clip.source_range.start_time
        found += [(m.name, (placed + m.marked_range.start_time).to_seconds()) for m in clip.markers]
    return sorted((name.casefold(), round(t, 2)) for name, t in found)


@pytest.mark.parametrize("source", ["talk", "sound"])
@pytest.mark.parametrize("format", list(FORMATS))
def test_each_format_carries_every_marker_at_its_output_time(media, tmp_path, format, source):
    output = tmp_path / f"edit{FORMATS[format][1]}"
    markers = (Chapter(1, "Intro"), Chapter(2.5, "Cut away"), Chapter(8.6, "Outro"))
    write_timeline(TimelineJob(media[source], output, format, KEEP, markers=markers, music=media["music"]))
    # An edit decision list does not say its frame rate.
    read = otio.adapters.read_from_file(str(output), **({"rate": FPS} if format == "edl" else {}))
    # Kept 0–2, 3–6 and 8–10: a marker inside a cut plays where the edit goes on after it.
    assert _markers_at_output_times(read) == [("cut away", 2.0), ("intro", 1.0), ("outro", 5.6)]
    assert [c.name for c in read.find_clips() if "talk" in c.name][:3] == ["talk 1", "talk 2", "talk 3"]


def test_an_unknown_format_is_refused_and_nothing_is_written(media, tmp_path):
    with pytest.raises(EngineError, match="Unknown timeline format"):
        write_timeline(TimelineJob(media["talk"], tmp_path / "edit.aaf", "aaf", KEEP))
    assert list(tmp_path.iterdir()) == []
