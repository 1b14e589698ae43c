"""Bad input on every endpoint that takes a path or numbers: a 4xx with a sentence, never a 500 or a traceback."""

import subprocess

import numpy as np
import pytest

from generated_media import write_wav
from service_http import get, post, running_service

LONG_NAME = "/tmp/" + "n" * 300 + ".wav"
LONG_PATH = "/tmp/" + "/".join(["d" * 200] * 30) + "/clip.wav"

# (path, status, words in the detail)
BAD_PATHS = [
    (LONG_NAME, 400, "too long"),
    (LONG_PATH, 400, "too long"),
    ("/tmp/clip\0.wav", 400, "NUL character"),
    ("/proc/self/environ", 403, "system file"),
    ("/proc/self/root/proc/self/environ", 403, "system file"),
    ("/sys/kernel/notes", 403, "system file"),
    ("/dev/zero", 403, "system file"),
    ("/tmp", 400, "not a regular file"),
    ("relative.wav", 400, "must be absolute"),
]


@pytest.fixture(scope="module")
def clip(tmp_path_factory):
    return write_wav(tmp_path_factory.mktemp("clip") / "tone.wav", np.zeros(8000, dtype=np.float32), 8000)


def _requests(path: str, clip):
    """Every endpoint that reads a media path, asked with `path`."""
    silence = {"min_silence_ms": 300, "silence_db": -35}
    export = {"keep_segments": [{"start": 0, "end": 0.5}]}
    return {
        "file": lambda url: get(url, "/file", path=path),
        "waveform": lambda url: get(url, "/audio/waveform", path=path),
        "silence": lambda url: post(url, "/audio/detect-silence", {"input_path": path, **silence}),
        "segment": lambda url: post(url, "/transcribe/segment", {"file_path": path, "start": 0, "end": 1}),
        "export input": lambda url: post(url, "/export", {"input_path": path, "output_path": "/tmp/o.wav", **export}),
        "export output": lambda url: post(url, "/export", {"input_path": str(clip), "output_path": path, **export}),
        "export music": lambda url: post(url, "/export", {"input_path": str(clip), "output_path": "/tmp/o.wav",
                                                          "background_music": {"path": path}, **export}),
    }


@pytest.mark.parametrize(("path", "status", "words"), BAD_PATHS)
def test_every_path_problem_is_a_4xx_with_a_sentence_on_every_endpoint(service_url, clip, path, status, words):
    for endpoint, ask in _requests(path, clip).items():
        answer = ask(service_url)
        if endpoint == "export output" and path in ("/tmp", "/dev/zero") or path == "relative.wav":
            # A folder or a device as output, and a relative path, have their own sentences.
            assert 400 <= answer.status < 500, (endpoint, answer.status)
            continue
        assert (endpoint, answer.status) == (endpoint, status), answer.body
        assert words in answer.json()["detail"], (endpoint, answer.json())


@pytest.mark.parametrize(("change", "field"), [
    ({"min_silence_ms": True}, "min_silence_ms"),
    ({"silence_db": False}, "silence_db"),
    ({"min_silence_ms": "300"}, "min_silence_ms"),
])
def test_json_booleans_and_strings_are_not_numbers(service_url, clip, change, field):
    answer = post(service_url, "/audio/detect-silence",
                  {"input_path": str(clip), "min_silence_ms": 300, "silence_db": -35, **change})
    assert answer.status == 422
    assert answer.json()["detail"].startswith(f"{field}: ")


@pytest.mark.parametrize(("change", "field"), [
    ({"keep_segments": [{"start": True, "end": 1}]}, "keep_segments.0.start"),
    ({"global_gain_db": True}, "global_gain_db"),
    ({"deleted_indices": [True]}, "deleted_indices.0"),
    ({"zoom": {"zoomFactor": True}}, "zoom.zoomFactor"),
])
def test_export_numbers_must_be_numbers(service_url, clip, tmp_path, change, field):
    body = {"input_path": str(clip), "output_path": str(tmp_path / "o.wav"), "keep_segments": [{"start": 0, "end": 0.5}]}
    answer = post(service_url, "/export", {**body, **change})
    assert answer.status == 422
    assert field in answer.json()["detail"]
    assert list(tmp_path.iterdir()) == []


def _zone(list_name: str, member: str, value: float) -> dict:
    return {list_name: [{"start": 0, "end": 0.25, member: value}]}


# (the request's change at a value, the member's path, least, greatest, and a step beyond)
ZONE_LIMITS = [
    (lambda value: _zone("gain_ranges", "gain_db", value), "gain_ranges.0.gain_db", -60, 40, 5),
    (lambda value: _zone("speed_ranges", "speed", value), "speed_ranges.0.speed", 0.25, 4, 0.05),
    (lambda value: {"global_gain_db": value}, "global_gain_db", -60, 40, 5),
]


@pytest.mark.parametrize(("change", "field", "least", "greatest", "step"), ZONE_LIMITS)
def test_a_zone_number_is_taken_at_each_limit_and_refused_beyond_it_by_name(service_url, clip, change, field, least,
                                                                               greatest, step):
    body = {"input_path": str(clip), "output_path": "/tmp/o.wav", "keep_segments": [{"start": 0, "end": 0.5}]}
    for value in (least, greatest):
        answer = post(service_url, "/export/method", {**body, **change(value)})
        assert answer.status == 200, (value, answer.json())
    for value, words in ((least - step, f"greater than or equal to {least}"), (greatest + step, f"less than or equal to {greatest}")):
        answer = post(service_url, "/export/method", {**body, **change(value)})
        assert answer.status == 422
        assert answer.json()["detail"] == f"{field}: Input should be {words}"


@pytest.fixture
def full_disk(tmp_path):
    """A 256 KiB file system, filled to the last byte; needs the right to mount one."""
    folder = tmp_path / "cache"
    folder.mkdir()
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", str(folder)], capture_output=True).returncode:
        pytest.skip("no right to mount a small file system")
    try:
        subprocess.run(["dd", "if=/dev/zero", f"of={folder}/filler", "bs=4k"], capture_output=True)
        yield folder
    finally:
        subprocess.run(["umount", "-l", str(folder)], check=True)


def test_a_full_cache_disk_is_a_clear_507_and_bad_input_leaves_no_traceback(clip, full_disk):
    with running_service({"XDG_CACHE_HOME": str(full_disk)}) as (url, log):
        waveform = get(url, "/audio/waveform", path=str(clip))
        silence = post(url, "/audio/detect-silence", {"input_path": str(clip), "min_silence_ms": 300, "silence_db": -35})
        for path, _, _ in BAD_PATHS:
            for ask in _requests(path, clip).values():
                assert ask(url).status < 500
    for answer in (waveform, silence):
        assert answer.status == 507
        assert answer.json()["detail"].startswith("Not enough disk space")
    assert b"Traceback" not in log[0], log[0].decode(errors="replace")
