"""The export engine with a stand-in segmenter, where the service cannot reach one."""

from pathlib import Path

import pytest

from engine.background import Replacement
from engine.export import ExportJob, export
from engine.render import Span
from engine.script import ScriptError
from generated_media import ffmpeg, frame_luma, probe_duration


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
        raise ScriptError("Background removal needs MediaPipe")

    with pytest.raises(ScriptError, match="needs MediaPipe"):
        export(ExportJob(gray, tmp_path / "out.mp4", (Span(0, 1),), background=Replacement("blur")), segmenter=unavailable)
    assert list(tmp_path.iterdir()) == []
