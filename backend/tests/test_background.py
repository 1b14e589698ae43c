"""Background replacement on a real test-pattern video, with a stand-in segmenter that finds the
person in the left half of every frame."""

import json
import subprocess

import numpy as np
import pytest

from engine.base.errors import EngineError
from engine.export.background import Geometry, Replacement, geometry, replace_background, segmentation_missing
from engine.media.ffmpeg import probe
from generated_media import ffmpeg, probe_duration
from script_runs import run_script

SCRIPT = "background_removal.py"
WIDTH, HEIGHT = 160, 120


class LeftHalf:
    def mask(self, frame, width, height):
        assert len(frame) == width * height * 3
        return (b"\xff" * (width // 2) + b"\x00" * (width - width // 2)) * height


class FailsAtFrame:
    def __init__(self, frame):
        self.left = frame

    def mask(self, frame, width, height):
        self.left -= 1
        if self.left < 0:
            raise EngineError("the segmenter gave up")
        return bytes(width * height)


def frames(path):
    command = ["ffmpeg", "-v", "error", "-i", str(path), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"]
    done = subprocess.run(command, capture_output=True, check=True)
    return np.frombuffer(done.stdout, dtype=np.uint8).reshape(-1, HEIGHT, WIDTH, 3).astype(np.int16)


@pytest.fixture(scope="module")
def media(tmp_path_factory):
    folder = tmp_path_factory.mktemp("background")
    video = folder / "talk.mp4"
    pattern = f"testsrc2=size={WIDTH}x{HEIGHT}:rate=25:duration=2"
    ffmpeg("-f", "lavfi", "-i", pattern, "-f", "lavfi", "-i", "sine=duration=2", "-shortest", str(video))
    image = folder / "red.png"
    ffmpeg("-f", "lavfi", "-i", "color=c=red:s=40x20", "-frames:v", "1", str(image))
    return video, image


@pytest.mark.parametrize(
    ("kind", "value", "background"),
    [("color", "#0000ff", (0, 0, 255)), ("color", "", (0, 255, 0)), ("image", "IMAGE", (255, 0, 0)), ("blur", "", None)],
)
def test_the_person_stays_in_sync_and_the_background_is_replaced(media, tmp_path, kind, value, background):
    video, image = media
    output = tmp_path / "out.mp4"
    replace_background(video, output, Replacement.checked(kind, str(image) if value == "IMAGE" else value), LeftHalf())

    source, made = frames(video), frames(output)
    assert made.shape == source.shape
    half = WIDTH // 2
    # The moving pattern in the left half shows each frame merged with its own mask: re-encoding
    # alone differs by about 4 on average, a merge one frame off by about 8.
    assert np.abs(made[:, :, : half - 4] - source[:, :, : half - 4]).mean() < 6
    right = made[:, :, half + 4 :]
    if background is None:
        assert np.abs(right - source[:, :, half + 4 :]).mean() > 10
        assert np.abs(np.diff(right, axis=2)).mean() < np.abs(np.diff(source[:, :, half + 4 :], axis=2)).mean() * 0.6
    else:
        assert np.abs(right.mean(axis=(0, 1, 2)) - background).max() < 12
    assert probe_duration(output, "a:0") == pytest.approx(probe_duration(video, "a:0"), abs=0.05)


def test_a_failure_midway_leaves_no_output(media, tmp_path):
    with pytest.raises(EngineError, match="the segmenter gave up"):
        replace_background(media[0], tmp_path / "out.mp4", Replacement("blur"), FailsAtFrame(5))
    with pytest.raises(EngineError, match="Background replacement failed: .*output format"):
        replace_background(media[0], tmp_path / "out.unknown", Replacement("blur"), LeftHalf())
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize(
    ("kind", "value", "reason"),
    [
        ("sepia", "", "Unknown background replacement 'sepia'; use blur, color or image"),
        ("color", "green", "The background colour must look like #rrggbb, got 'green'"),
        ("image", "/no/such/picture.png", "No such background image: '/no/such/picture.png'"),
        ("image", "BROKEN", "broken.png' cannot be read: ffmpeg failed: .*Invalid"),
    ],
)
def test_replacements_are_checked_before_any_work(tmp_path, kind, value, reason):
    broken = tmp_path / "broken.png"
    broken.write_text("not a picture")
    with pytest.raises(EngineError, match=reason):
        Replacement.checked(kind, str(broken) if value == "BROKEN" else value)


def test_geometry_is_the_upright_picture(tmp_path):
    sound = tmp_path / "voice.wav"
    ffmpeg("-f", "lavfi", "-i", "sine=duration=0.5", str(sound))
    with pytest.raises(EngineError, match="voice.wav has no picture"):
        geometry(probe(sound))
    phone = {"codec_type": "video", "width": 1920, "height": 1080, "avg_frame_rate": "0/0", "r_frame_rate": "30000/1001"}
    turned = {"streams": [{**phone, "side_data_list": [{"rotation": -90}]}]}
    assert geometry(turned) == Geometry(1080, 1920, "30000/1001")


@pytest.mark.skipif(segmentation_missing() is None, reason="MediaPipe is installed here")
def test_script_says_mediapipe_is_missing(media, tmp_path):
    answer = json.loads(run_script(SCRIPT, "is_available").stdout)
    assert answer == {"available": False, "reason": segmentation_missing()}
    assert answer["reason"].startswith("Background removal needs MediaPipe, which is not installed")
    done = run_script(SCRIPT, "remove_background_on_export", str(media[0]), str(tmp_path / "out.mp4"), "blur", "null")
    assert (done.returncode, done.stdout) == (1, "")
    assert "Background removal needs MediaPipe, which is not installed" in done.stderr
    assert list(tmp_path.iterdir()) == []
