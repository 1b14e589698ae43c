"""Speakers found offline in real speech: recordings of different people joined in turns at known times."""

import json

import pytest

from engine.speech.speaker_pass import with_voices_when_several
from recorded_speech import conversation, voices
from script_runs import run_script
from service_http import post
from speaker_scores import words_right

SCRIPT = "diarization.py"


def transcript_of(truths):
    """A transcript with a word over each stretch of speech, in one segment."""
    words = [{"word": f"w{n}", "start": start, "end": end, "confidence": 0.9} for n, (start, end, _) in enumerate(truths)]
    return {"words": words, "segments": [{"id": 0, "start": words[0]["start"], "end": words[-1]["end"],
                                          "text": " ".join(w["word"] for w in words), "words": words}], "language": "en"}


@pytest.fixture(scope="module")
def talks(tmp_path_factory):
    """Conversations by name: the speakers' recordings taking turns, with each stretch's true speaker."""
    folder, spoken = tmp_path_factory.mktemp("talks"), voices()
    casts = {"reader and cards": [spoken["reader"], spoken["cards"]], "reader and commands": [spoken["reader"], spoken["commands"]],
             "three": [spoken["reader"], spoken["cards"], spoken["commands"]], "reader alone": [spoken["reader"]],
             "cards alone": [spoken["cards"]], "cards replayed": [spoken["cards"] * 4],
             "reader and cards replayed": [spoken["reader"] * 3, spoken["cards"] * 3]}
    return {name: conversation(folder / f"{n}.wav", cast) for n, (name, cast) in enumerate(casts.items())}


@pytest.mark.parametrize(
    ("talk", "count", "speakers"),
    [
        ("reader and cards", "null", 2),
        ("reader and commands", "null", 2),
        ("reader and cards", "2", 2),
        ("three", "null", 3),
        ("three", "3", 3),
        # One voice stays one speaker when counted, and is split only when asked for more.
        ("reader alone", "null", 1),
        ("cards alone", "null", 1),
        # The same sound heard again is one voice, not a voice for each thing it says.
        ("cards replayed", "null", 1),
        ("reader and cards replayed", "null", 2),
        ("reader alone", "2", 2),
    ],
)
def test_each_word_gets_its_voices_speaker(talks, talk, count, speakers):
    path, truths = talks[talk]
    done = run_script(SCRIPT, "diarize_and_label", json.dumps(transcript_of(truths)), str(path), "null", count, "false")
    assert done.returncode == 0, done.stderr
    labelled = json.loads(done.stdout)
    assert sorted({w["speaker"] for w in labelled["words"]}) == [f"Speaker {n + 1}" for n in range(speakers)]
    if speakers == len({who for _, _, who in truths}):
        assert words_right(truths, labelled["words"]) >= 0.95
    # Segments are split where the speaker changes, and each names its words' speaker.
    for segment in labelled["segments"]:
        assert {w["speaker"] for w in segment["words"]} == {segment["speaker"]}


def test_the_pass_after_transcription_labels_only_media_with_several_voices(talks):
    alone, together = transcript_of(talks["reader alone"][1]), transcript_of(talks["reader and cards"][1])
    assert with_voices_when_several(talks["reader alone"][0], alone) == alone
    labelled = with_voices_when_several(talks["reader and cards"][0], together)
    assert words_right(talks["reader and cards"][1], labelled["words"]) >= 0.95


def test_the_service_labels_speakers_and_refuses_a_bad_count(service_url, talks):
    path, truths = talks["reader and commands"]
    answer = post(service_url, "/speakers/label", {"file_path": str(path), "transcript": transcript_of(truths), "speakers": 2})
    assert answer.status == 200, answer.body
    assert words_right(truths, answer.json()["words"]) >= 0.95
    assert {s["speaker"] for s in answer.json()["segments"]} == {"Speaker 1", "Speaker 2"}
    refused = post(service_url, "/speakers/label", {"file_path": str(path), "transcript": transcript_of(truths), "speakers": 0})
    assert refused.status == 422 and "speakers" in refused.json()["detail"]
