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


def test_an_unknown_format_is_refused_and_nothing_is_written(media, tmp_path):
    with pytest.raises(EngineError, match="Unknown timeline format"):
        write_timeline(TimelineJob(media["talk"], tmp_path / "edit.aaf", "aaf", KEEP))
    assert list(tmp_path.iterdir()) == []
