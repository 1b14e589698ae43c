"""What a stream copy cannot make, the export's time line, and the export engine with a stand-in segmenter,
which the service cannot be given."""

from pathlib import Path

import pytest

from engine.base.errors import EngineError
from engine.edit.chapters import Chapter
from engine.edit.spans import Span
from engine.edit.timeline import Piece, SpeedRange, output_time, pieces
from engine.export.background import Replacement
from engine.export.job import ExportJob, Music, Zoom, reencode_reasons
from engine.export.render import export
from engine.export.tags import Tags
from generated_media import ffmpeg, frame_luma, probe_duration

KEEP = (Span(0, 2), Span(3, 6))
SPEEDS = (SpeedRange(4, 5, 2.0), SpeedRange(4.5, 9, 4.0))
WHOLE = (Span(0, 10),)


@pytest.mark.parametrize(("options", "reasons"), [
    ({}, ()),
    # Options a copy carries or ignores, and values that leave the media as it is.
    ({"keep": (Span(0.03, 9.97),), "fast": True, "format": "mov", "resolution": None, "captions": "sidecar",
      "loudness_preset": "podcast", "mp3_bitrate_kbps": 192, "chapters": (Chapter(1, "Intro"),), "tags": Tags("Title"),
      "speeds": (SpeedRange(1, 2, 1.0),), "zoom": Zoom(1.0, 0.5, 0), "global_gain_db": 0.0}, ()),
    ({"keep": KEEP}, ("cuts",)),
    ({"mutes": (Span(1, 2),)}, ("mute zones",)),
    ({"speeds": (SpeedRange(1, 2, 1.0), SpeedRange(2, 3, 0.5))}, ("speed zones",)),
    ({"enhance": True}, ("enhanced audio",)),
    ({"loudness_target": 0.0}, ("loudness normalisation",)),
    ({"captions": "burn-in"}, ("burnt-in captions",)),
    ({"zoom": Zoom(1.5, 0, 0)}, ("zoom",)),
    ({"clips": (Path("outro.mp4"),)}, ("appended clips",)),
    ({"music": Music(Path("bed.mp3"), -10, True, 6, 10, 200)}, ("background music",)),
    ({"background": Replacement("blur")}, ("background replacement",)),
    ({"subtitles": Path("talk.srt")}, ("subtitles",)),
    # Each reason once, in a steady order, however many options give it.
    ({"speeds": (SpeedRange(1, 2, 2.0),), "global_gain_db": 3.0, "gains": ((Span(1, 2), -6.0),), "keep": KEEP},
     ("cuts", "gain", "speed zones")),
])
def test_a_stream_copy_is_refused_for_exactly_what_changes_the_media(options, reasons):
    job = ExportJob(Path("talk.mp4"), Path("out.mp4"), **{"keep": WHOLE, **options})
    assert reencode_reasons(job, job.keep, 10.0) == reasons


def test_kept_spans_are_cut_where_the_speed_changes_and_fade_only_at_cuts():
    assert pieces(KEEP, SPEEDS, 6.0) == [
        Piece(0, 2, 1.0, fade_in=False, fade_out=True),
        Piece(3, 4, 1.0, fade_in=True, fade_out=False),
        Piece(4, 4.5, 2.0, fade_in=False, fade_out=False),
        Piece(4.5, 5, 2.0, fade_in=False, fade_out=False),
        Piece(5, 6, 4.0, fade_in=False, fade_out=False),
    ]


@pytest.mark.parametrize(("source", "output"), [(1.0, 1.0), (2.5, 2.0), (3.5, 2.5), (4.5, 3.25), (5.5, 3.625), (9.0, 3.75)])
def test_source_times_map_onto_the_output(source, output):
    assert output_time(source, pieces(KEEP, SPEEDS, 6.0)) == pytest.approx(output)


class LeftHalfIsThePerson:
    def mask(self, frame: bytes, width: int, height: int) -> bytes:
        return (b"\xff" * (width // 2) + b"\x00" * (width - width // 2)) * height


@pytest.fixture(scope="module")
def gray(tmp_path_factory) -> Path:
    path = tmp_path_factory.mktemp("background") / "gray.mp4"
    ffmpeg("-f", "lavfi", "-i", "color=c=gray:size=160x120:rate=25:duration=3", "-f", "lavfi", "-i", "sine=d=3",
           "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", str(path))
    return path


def test_the_background_is_replaced_in_the_edited_picture(gray, tmp_path):
    output = tmp_path / "keyed.mp4"
    job = ExportJob(gray, output, (Span(0, 1), Span(2, 3)), resolution=None, background=Replacement("color", "#ffffff"))
    export(job, segmenter=LeftHalfIsThePerson)
    assert probe_duration(output, "v:0") == pytest.approx(2.0, abs=0.08)
    picture = frame_luma(output, 1.5)
    rows = [picture[row * 32:(row + 1) * 32] for row in range(24)]
    assert all(max(row[:14]) < 160 and min(row[18:]) > 230 for row in rows)


def test_a_missing_segmenter_fails_before_anything_is_written(gray, tmp_path):
    def unavailable():
        raise EngineError("Background removal needs MediaPipe")

    with pytest.raises(EngineError, match="needs MediaPipe"):
        export(ExportJob(gray, tmp_path / "out.mp4", (Span(0, 1),), background=Replacement("blur")), segmenter=unavailable)
    assert list(tmp_path.iterdir()) == []
