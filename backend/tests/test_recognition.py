"""Speech recognition on speech made with espeak-ng, through transcribe.py as the host runs it."""

import json
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

from engine.speech.recognition import recogniser
from engine.speech.transcription import TranscriptionRun
from generated_media import ffmpeg, probe_duration

ROOT = Path(__file__).resolve().parents[2]
SENTENCE = "So, um, I was thinking that, uh, we could start the meeting now. Um, the budget is, uh, ready."


def transcribe(*args: str, env: dict | None = None) -> subprocess.CompletedProcess:
    return subprocess.run(
        [sys.executable, str(ROOT / "transcribe.py"), *args],
        capture_output=True, text=True, stdin=subprocess.DEVNULL, env=env, check=False,
    )


def plain(word: str) -> str:
    return re.sub(r"[^a-z]", "", word.lower())


@pytest.fixture(scope="module")
def speech(tmp_path_factory):
    path = tmp_path_factory.mktemp("speech") / "hesitant speech.wav"
    subprocess.run(["espeak-ng", "-v", "en-us", "-s", "150", "-w", str(path), SENTENCE], check=True)
    return path


@pytest.fixture(scope="module")
def transcript(speech):
    done = transcribe(str(speech), "base")
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


def test_words_are_recognised_in_order_inside_the_speech(speech, transcript):
    words = transcript["words"]
    spoken = [plain(w["word"]) for w in words]
    for expected in ("thinking", "start", "meeting", "budget", "ready"):
        assert expected in spoken
    duration = probe_duration(speech)
    assert all(0 <= w["start"] <= w["end"] <= duration for w in words)
    assert [w["start"] for w in words] == sorted(w["start"] for w in words)
    assert all(0 < w["confidence"] <= 1 for w in words)
    assert [w for s in transcript["segments"] for w in s["words"]] == words
    assert [s["id"] for s in transcript["segments"]] == list(range(len(transcript["segments"])))
    assert transcript["language"] == "en"


def test_hesitations_stay_in_the_words(transcript):
    spoken = [plain(w["word"]) for w in transcript["words"]]
    assert spoken.count("um") + spoken.count("uh") >= 3


def test_a_span_answers_its_words_in_source_seconds(speech, transcript):
    times = {plain(w["word"]): w for w in transcript["words"]}
    start, end = times["start"]["start"] - 0.1, times["meeting"]["end"] + 0.1
    words = TranscriptionRun(recogniser("base")).transcribe(speech, span=(start, end)).words
    spoken = [plain(w.word) for w in words]
    assert "meeting" in spoken and "budget" not in spoken and "thinking" not in spoken
    assert all(start <= w.start <= w.end <= end for w in words), (start, end, words)
    meeting = words[spoken.index("meeting")]
    assert meeting.start == pytest.approx(times["meeting"]["start"], abs=0.25)


def test_no_words_are_made_up_after_the_speech_ends(tmp_path):
    # Whisper used to fill the short last window of this file with sentences never spoken.
    speech = tmp_path / "garden.wav"
    sentence = "Remember to water the garden tomorrow morning before breakfast."
    subprocess.run(["espeak-ng", "-v", "en-us", "-s", "140", "-w", str(speech), sentence], check=True)
    spoken = [plain(w.word) for w in TranscriptionRun(recogniser("base")).transcribe(speech).words]
    assert spoken[-1] == "breakfast" and len(spoken) == 9


def _with_progress(speech: Path, model: str, env: dict) -> tuple[subprocess.CompletedProcess, list[str]]:
    read, write = os.pipe()
    done = subprocess.run([sys.executable, str(ROOT / "transcribe.py"), str(speech), model], pass_fds=(write,),
                          env={**env, "QUILLCUT_PROGRESS_FD": str(write)}, capture_output=True, text=True,
                          stdin=subprocess.DEVNULL, check=False)
    os.close(write)
    with os.fdopen(read) as progress:
        stages = [json.loads(line)["stage"] for line in progress]
    return done, [stage for i, stage in enumerate(stages) if i == 0 or stages[i - 1] != stage]


def test_a_fresh_machine_fetches_and_converts_a_model_once_then_transcribes_offline(tmp_path, speech):
    fresh = {**os.environ, "HF_HOME": str(tmp_path / "hf"), "XDG_DATA_HOME": str(tmp_path / "data")}
    first, stages = _with_progress(speech, "tiny.en", fresh)
    assert first.returncode == 0, first.stderr
    assert stages == ["loading", "downloading", "converting", "transcribing"]

    offline = {**fresh, "HF_HUB_OFFLINE": "1"}
    again, stages = _with_progress(speech, "tiny.en", offline)
    assert again.returncode == 0, again.stderr
    assert stages == ["loading", "transcribing"]
    assert "meeting" in [plain(w["word"]) for w in json.loads(again.stdout)["words"]]

    # A model that is not on the machine, with no way to fetch it, fails with the reason.
    missing, stages = _with_progress(speech, "tiny", offline)
    assert missing.returncode == 1 and missing.stdout == "" and stages == ["loading"]
    assert 'model "tiny" is not on this machine and could not be made' in missing.stderr


@pytest.fixture(scope="module")
def silent_video(tmp_path_factory):
    path = tmp_path_factory.mktemp("video") / "no sound.mp4"
    ffmpeg("-f", "lavfi", "-i", "testsrc2=size=64x48:duration=1", "-c:v", "libx264", "-preset", "ultrafast", str(path))
    return path


@pytest.mark.parametrize(
    ("args", "reason"),
    [
        (["{speech}.missing", "base"], "No such media file"),
        (["{speech}", "huge"], 'Unknown speech recognition model "huge"'),
        (["{speech}", "base", "xx"], "'xx' is not a valid language code"),
        (["{video}", "base"], "has no audio to transcribe"),
        (["{speech}"], "takes (media_path, model_name, language)"),
    ],
    ids=["missing file", "unknown model", "unknown language", "no audio", "too few arguments"],
)
def test_failures_exit_non_zero_with_the_reason_and_print_nothing(speech, silent_video, args, reason):
    done = transcribe(*(arg.format(speech=speech, video=silent_video) for arg in args))
    assert done.returncode == 1
    assert reason in done.stderr
    assert done.stdout == ""
