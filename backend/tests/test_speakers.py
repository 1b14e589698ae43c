"""Speaker labels laid onto a transcript, found offline in real speech or by pyannote, through the script,
the service and the automatic pass after transcription."""

import json
import textwrap

import pytest

from engine.speech.speakers import Turn, label_transcript
from generated_media import ffmpeg
from script_runs import run_script

SCRIPT = "diarization.py"


def word(text, start, end):
    return {"word": text, "start": start, "end": end, "confidence": 0.9}


WORDS = [word(" Hi", 0.0, 0.4), word(" there.", 0.5, 1.0), word(" Hello", 1.2, 1.6), word(" back.", 1.7, 2.0),
         word(" Good", 2.5, 2.9), word(" bye.", 3.1, 3.6)]
TRANSCRIPT = {
    "words": WORDS,
    "segments": [
        {"id": 0, "start": 0.0, "end": 2.0, "text": " Hi there. Hello back.", "words": WORDS[:4]},
        {"id": 1, "start": 2.5, "end": 3.6, "text": " Good bye.", "words": WORDS[4:]},
    ],
    "language": "en",
}
# pyannote names speakers in its own order; the one heard first must become "Speaker 1".
TURNS = [Turn(1.1, 2.95, "SPEAKER_00"), Turn(0.0, 1.1, "SPEAKER_01"), Turn(2.95, 4.0, "SPEAKER_01")]


def test_words_take_their_turns_speaker_and_segments_split_where_it_changes():
    labelled = label_transcript(TRANSCRIPT, TURNS)
    speakers = [w["speaker"] for w in labelled["words"]]
    assert speakers == ["Speaker 1", "Speaker 1", "Speaker 2", "Speaker 2", "Speaker 2", "Speaker 1"]
    assert [(s["id"], s["start"], s["end"], s["text"], s["speaker"], len(s["words"])) for s in labelled["segments"]] == [
        (0, 0.0, 1.0, "Hi there.", "Speaker 1", 2),
        (1, 1.2, 2.0, "Hello back.", "Speaker 2", 2),
        (2, 2.5, 2.9, "Good", "Speaker 2", 1),
        (3, 3.1, 3.6, "bye.", "Speaker 1", 1),
    ]
    assert list(labelled) == ["words", "segments", "language"]
    assert list(labelled["words"][0]) == ["word", "start", "end", "confidence", "speaker"]
    assert list(labelled["segments"][0]) == ["id", "start", "end", "text", "words", "speaker"]


@pytest.mark.parametrize(
    ("turns", "expected"),
    [
        # " there." (0.5-1.0) lies across two turns: the one covering more of it wins.
        ([Turn(0.0, 0.8, "A"), Turn(0.8, 9.0, "B")], ["Speaker 1", "Speaker 1"]),
        ([Turn(0.0, 0.1, "A"), Turn(0.6, 9.0, "B")], ["Speaker 1", "Speaker 2"]),
        # Words outside every turn take the nearest one.
        ([Turn(0.45, 0.48, "A"), Turn(5.0, 6.0, "B")], ["Speaker 1", "Speaker 1"]),
    ],
)
def test_each_word_gets_the_best_covering_or_nearest_turn(turns, expected):
    labelled = label_transcript({"words": WORDS[:2], "segments": [], "language": "en"}, turns)
    assert [w["speaker"] for w in labelled["words"]] == expected


def test_without_turns_the_transcript_keeps_its_segments_and_has_no_speakers():
    labelled = label_transcript(TRANSCRIPT, [])
    assert labelled["segments"][0] == {**TRANSCRIPT["segments"][0], "words": WORDS[:4]}
    assert all("speaker" not in w for w in labelled["words"])


@pytest.fixture(scope="module")
def voice(tmp_path_factory):
    path = tmp_path_factory.mktemp("speakers") / "voice.mp4"
    ffmpeg("-f", "lavfi", "-i", "sine=duration=4:sample_rate=44100", "-ac", "2", str(path))
    return path


@pytest.mark.parametrize(
    ("transcript", "token", "count", "reason"),
    [
        (TRANSCRIPT, "null", "0", "The number of speakers must be \"auto\" or a whole number above 0, got '0'"),
        (TRANSCRIPT, "hf_x", "2.5", "The number of speakers must be \"auto\" or a whole number above 0, got '2.5'"),
        ("{not json", "hf_x", "null", "The transcription result is not valid JSON"),
        ({**TRANSCRIPT, "words": [{"word": "a", "end": 1.0}]}, "hf_x", "null", "Word 0 has no start time"),
    ],
)
def test_script_says_what_is_missing_or_wrong(voice, transcript, token, count, reason):
    text = transcript if isinstance(transcript, str) else json.dumps(transcript)
    done = run_script(SCRIPT, "diarize_and_label", text, str(voice), token, count, "false")
    assert (done.returncode, done.stdout) == (1, "")
    assert reason in done.stderr
    assert "hf_x" not in done.stderr


# A stand-in with pyannote's interface (the newer "token" keyword) that checks what it is given.
FAKE_PYANNOTE = textwrap.dedent(
    """
    import wave
    from types import SimpleNamespace

    class Pipeline:
        @classmethod
        def from_pretrained(cls, name, token=None):
            assert (name, token) == ("pyannote/speaker-diarization-3.1", "hf_secret"), (name, token)
            return cls()

        def __call__(self, path, num_speakers=None):
            with wave.open(path) as audio:
                assert (audio.getnchannels(), audio.getframerate()) == (1, 16000)
            assert num_speakers == 2, num_speakers
            spans = [(0.0, 1.1, "SPEAKER_07"), (1.1, 4.0, "SPEAKER_03")]
            tracks = [(SimpleNamespace(start=s, end=e), None, label) for s, e, label in spans]
            return SimpleNamespace(speaker_diarization=SimpleNamespace(itertracks=lambda yield_label: iter(tracks)))
    """
)


def test_pyannote_is_given_the_token_the_count_and_mono_speech(voice, tmp_path, monkeypatch):
    package = tmp_path / "pyannote" / "audio"
    package.mkdir(parents=True)
    (package / "__init__.py").write_text(FAKE_PYANNOTE)
    monkeypatch.setenv("PYTHONPATH", str(tmp_path))
    done = run_script(SCRIPT, "diarize_and_label", json.dumps(TRANSCRIPT), str(voice), "hf_secret", "2", "true")
    assert done.returncode == 0, done.stderr
    labelled = json.loads(done.stdout)
    assert [w["speaker"] for w in labelled["words"]] == ["Speaker 1"] * 2 + ["Speaker 2"] * 4
    assert [s["text"] for s in labelled["segments"]] == ["Hi there.", "Hello back.", " Good bye."]
