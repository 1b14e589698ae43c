"""Speech cleaning on real noisy speech: noise lowered in the pauses, the voice kept, pictures copied."""

import json
import subprocess
import textwrap

import numpy as np
import pytest

from engine.audio.cleaning import noise_floor_db, speech_cleanup_filters
from engine.media.ffmpeg import probe
from generated_media import ffmpeg, probe_duration, speech_with_pauses
from script_runs import run_script

SCRIPT = "audio_cleaner.py"
RATE = 22050


def samples(path, rate=RATE):
    done = subprocess.run(
        ["ffmpeg", "-v", "error", "-i", str(path), "-map", "0:a:0", "-ac", "1", "-ar", str(rate), "-f", "s16le", "-"],
        capture_output=True,
        check=True,
    )
    return np.frombuffer(done.stdout, dtype="<i2").astype(np.float64)


def picture_md5(path):
    command = ["ffmpeg", "-v", "error", "-i", str(path), "-map", "0:v", "-f", "md5", "-"]
    return subprocess.run(command, capture_output=True, text=True).stdout


def level_db(signal, start, end, rate=RATE):
    piece = signal[int(start * rate) : int(end * rate)]
    return 20 * np.log10(np.sqrt(np.mean(piece**2)) / 32768)


@pytest.fixture(scope="module")
def noisy(tmp_path_factory):
    """Two phrases with a 1.5 s pause, under steady white noise; answers the file and the pause."""
    folder = tmp_path_factory.mktemp("noisy")
    clean, ((pause_start, pause_end),) = speech_with_pauses(folder / "speech.wav", ["Hello there, my friend.", "We start now."], [1.5])
    noisy = folder / "noisy.wav"
    noise = f"anoisesrc=color=white:amplitude=0.04:sample_rate={RATE}"
    ffmpeg("-i", str(clean), "-f", "lavfi", "-i", noise, "-filter_complex", "[0][1]amix=inputs=2:duration=first:normalize=0", str(noisy))
    return noisy, (pause_start + 0.2, pause_end - 0.2)


def test_noise_drops_in_the_pause_while_the_voice_keeps_its_level(noisy, tmp_path):
    source, (quiet_start, quiet_end) = noisy
    done = run_script(SCRIPT, "clean_audio", str(source), str(tmp_path / "clean.wav"))
    assert json.loads(done.stdout) == {"output_path": str(tmp_path / "clean.wav"), "method": "ffmpeg"}

    before, after = samples(source), samples(tmp_path / "clean.wav")
    assert len(after) == pytest.approx(len(before), abs=RATE * 0.05)
    assert level_db(after, quiet_start, quiet_end) < level_db(before, quiet_start, quiet_end) - 10
    assert level_db(after, 0.2, quiet_start - 0.3) == pytest.approx(level_db(before, 0.2, quiet_start - 0.3), abs=3)


def test_a_video_keeps_its_picture_and_an_output_may_replace_its_input(noisy, tmp_path):
    source, _ = noisy
    video = tmp_path / "talk.mp4"
    ffmpeg("-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-i", str(source), "-shortest", "-c:a", "aac", str(video))
    picture_before = picture_md5(video)

    done = run_script(SCRIPT, "clean_audio", str(video), str(video))
    assert done.returncode == 0, done.stderr
    assert picture_md5(video) == picture_before
    assert probe_duration(video, "a:0") == pytest.approx(probe_duration(source), abs=0.1)

    run_script(SCRIPT, "clean_audio", str(video), str(tmp_path / "voice.wav"))
    assert [stream["codec_type"] for stream in probe(tmp_path / "voice.wav")["streams"]] == ["audio"]
    assert sorted(path.name for path in tmp_path.iterdir()) == ["talk.mp4", "voice.wav"]


@pytest.mark.parametrize(
    ("make_input", "output", "reason"),
    [
        (lambda folder: folder / "absent.wav", "out.wav", "No such media file"),
        (lambda folder: ffmpeg("-f", "lavfi", "-i", "testsrc2=duration=1", str(folder / "mute.mp4")) or folder / "mute.mp4",
         "out.mp4", "has no audio track to clean"),
        (lambda folder: ffmpeg("-f", "lavfi", "-i", "sine=duration=1", str(folder / "tone.wav")) or folder / "tone.wav",
         "missing/out.wav", "does not exist"),
    ],
)
def test_bad_inputs_fail_with_a_reason_and_write_nothing(tmp_path, make_input, output, reason):
    source = make_input(tmp_path)
    present = set(tmp_path.iterdir())
    done = run_script(SCRIPT, "clean_audio", str(source), str(tmp_path / output))
    assert (done.returncode, done.stdout) == (1, "")
    assert reason in done.stderr
    assert set(tmp_path.iterdir()) == present


@pytest.mark.parametrize(
    ("levels", "floor", "denoiser"),
    [
        ([-20.0, -60.0, -30.0, -61.0, -59.0, -25.0, -22.0, -21.0, -24.0, -23.0], -60.0, "afftdn=nr=20:nf=-56.0"),
        ([float("-inf")] * 5 + [-90.0], -90.0, "afftdn=nr=20:nf=-80.0"),
        ([float("-inf")] * 3, None, "afftdn=nr=20:nf=-80.0"),
        ([-5.0] * 3, -5.0, "afftdn=nr=20:nf=-20.0"),
    ],
)
def test_the_denoiser_is_set_just_above_the_measured_noise(levels, floor, denoiser):
    assert noise_floor_db(levels) == floor
    assert denoiser in speech_cleanup_filters(floor)


FAKE_DEEPFILTER = textwrap.dedent(
    """
    import wave

    class State:
        def sr(self):
            return 48000

    def init_df():
        return "model", State(), ""

    def load_audio(path, sr):
        with wave.open(path) as source:
            return (source.getparams(), source.readframes(source.getnframes())), None

    def enhance(model, state, audio):
        params, frames = audio
        return params, bytes(len(frames))

    def save_audio(path, audio, sr):
        params, frames = audio
        with wave.open(path, "wb") as out:
            out.setparams(params)
            out.writeframes(frames)
    """
)


def test_deepfilternet_is_used_when_it_can_be_imported(noisy, tmp_path, monkeypatch):
    assert json.loads(run_script(SCRIPT, "is_deepfilter_available").stdout) == {"available": False}

    # A stand-in with DeepFilterNet's interface that silences everything, so its use shows in the output.
    (tmp_path / "df").mkdir()
    (tmp_path / "df" / "__init__.py").write_text("")
    (tmp_path / "df" / "enhance.py").write_text(FAKE_DEEPFILTER)
    monkeypatch.setenv("PYTHONPATH", str(tmp_path))
    available = run_script(SCRIPT, "is_deepfilter_available")
    done = run_script(SCRIPT, "clean_audio", str(noisy[0]), str(tmp_path / "clean.wav"))
    assert json.loads(available.stdout) == {"available": True}
    assert json.loads(done.stdout)["method"] == "deepfilternet"
    assert not samples(tmp_path / "clean.wav").any()
