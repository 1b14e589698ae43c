"""Waveforms and silence detection through the running service, on generated speech."""

import struct

import numpy as np
import pytest

from generated_media import ffmpeg, speech_with_pauses, write_wav
from service_http import get, post

PAUSES = [0.7, 1.1]


@pytest.fixture(scope="module")
def spoken(tmp_path_factory):
    folder = tmp_path_factory.mktemp("speech")
    return speech_with_pauses(folder / "spoken.wav", ["Hello there", "Now we record", "That is all"], PAUSES)


def _wav(body: bytes) -> tuple[tuple, np.ndarray]:
    assert body[:4] == b"RIFF" and body[8:16] == b"WAVEfmt "
    fmt = struct.unpack_from("<HHIIHH", body, 20)
    assert body[36:40] == b"data"
    (size,) = struct.unpack_from("<I", body, 40)
    return fmt, np.frombuffer(body[44:44 + size], dtype="<i2")


def test_waveform_is_16_bit_mono_pcm_covering_the_media(service_url, spoken):
    path, _ = spoken
    answer = get(service_url, "/audio/waveform", path=str(path))
    assert (answer.status, answer.headers["content-type"]) == (200, "audio/wav")
    (code, channels, rate, _, _, bits), samples = _wav(answer.body)
    assert (code, channels, bits) == (1, 1, 16)
    source_frames = (path.stat().st_size - 44) // 2
    assert len(samples) == -(-source_frames * rate // 22050)
    assert get(service_url, "/audio/waveform", path=str(path)).body == answer.body


def test_waveform_keeps_a_lone_click_at_full_height(service_url, tmp_path):
    samples = np.zeros(22050 * 3, dtype=np.int16)
    samples[30001] = -31000
    path = write_wav(tmp_path / "click.wav", samples, 22050)
    _, peaks = _wav(get(service_url, "/audio/waveform", path=str(path)).body)
    assert peaks.min() == -31000


def test_pauses_are_found_within_20_ms_of_their_edges(service_url, spoken):
    path, edges = spoken
    answer = post(service_url, "/audio/detect-silence", {"input_path": str(path), "min_silence_ms": 500, "silence_db": -35})
    assert answer.status == 200
    ranges = answer.json()["ranges"]
    assert len(ranges) == len(edges)
    for found, (start, end) in zip(ranges, edges, strict=True):
        assert abs(found["start"] - start) <= 0.02
        assert abs(found["end"] - end) <= 0.02
        assert found["duration"] == pytest.approx(found["end"] - found["start"], abs=1e-3)


def test_other_settings_rework_the_same_media(service_url, spoken):
    path, _ = spoken
    longer_only = post(service_url, "/audio/detect-silence", {"input_path": str(path), "min_silence_ms": 900, "silence_db": -35})
    assert len(longer_only.json()["ranges"]) == 1


@pytest.mark.parametrize(("body", "status", "words"), [
    ({"min_silence_ms": 500, "silence_db": -35}, 422, "input_path: Field required"),
    ({"input_path": "/nonexistent.wav", "min_silence_ms": 500, "silence_db": -35}, 404, "No such media file"),
    ({"input_path": "clip.wav", "min_silence_ms": 500, "silence_db": -35}, 400, "must be absolute"),
    ({"input_path": "/x.wav", "min_silence_ms": 0, "silence_db": -35}, 422, "min_silence_ms"),
])
def test_bad_detection_requests_get_a_clear_detail(service_url, body, status, words):
    answer = post(service_url, "/audio/detect-silence", body)
    assert answer.status == status
    assert words in answer.json()["detail"]


def test_a_file_that_is_not_media_is_refused_with_the_reason(service_url, tmp_path):
    text = tmp_path / "notes.mp4"
    text.write_text("not media at all")
    for answer in (get(service_url, "/audio/waveform", path=str(text)),
                   post(service_url, "/audio/detect-silence", {"input_path": str(text), "min_silence_ms": 500, "silence_db": -35})):
        assert answer.status == 422
        assert str(text) in answer.json()["detail"]


def test_a_video_without_sound_has_no_waveform(service_url, tmp_path):
    silent_video = tmp_path / "mute.mp4"
    ffmpeg("-f", "lavfi", "-i", "testsrc=size=64x48:duration=1", "-pix_fmt", "yuv420p", str(silent_video))
    answer = get(service_url, "/audio/waveform", path=str(silent_video))
    assert answer.status == 422
    assert "no audio track" in answer.json()["detail"]
