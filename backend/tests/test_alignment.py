"""Recognised words placed on their sound by the forced aligner, on espeak-ng speech whose word edges
are known by construction."""

import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

from edge_truths import SENTENCES, errors_against, espeak_speech
from engine.base.errors import EngineError
from engine.models.places import Places
from engine.speech.aligner import aligner_for
from engine.speech.aligner_model import ENGLISH, present_model
from engine.speech.alignment import Vocabulary, spelling
from engine.speech.envelope import levels
from engine.speech.recognition import SAMPLE_RATE, recogniser
from engine.speech.transcript import Word
from engine.speech.transcription import TranscriptionRun
from spoken_words import plain, spoken

LEAD = 0.5
"""Seconds of silence before and after the speech, as a file has around its first and last word."""
CLOSE = 0.03
"""How near its true edge a placed word's edge must come: one and a half of the aligner's frames."""


def at_16k(samples: np.ndarray, rate: int) -> np.ndarray:
    done = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-f", "s16le", "-ar", str(rate), "-ac", "1",
                           "-i", "-", "-ar", str(SAMPLE_RATE), "-f", "f32le", "-"], input=samples.astype("<i2").tobytes(),
                          capture_output=True, check=True)
    audio = np.frombuffer(done.stdout, dtype=np.float32)
    silence = np.zeros(round(LEAD * SAMPLE_RATE), dtype=np.float32)
    return np.concatenate((silence, audio, silence)) + np.random.default_rng(3).normal(0, 1e-4, len(audio) + 2 * len(silence))


# Each case: what espeak-ng says, the words as the recogniser wrote them, and the edges checked ("start" or "end" of a word).
CASES = {
    "touching words": ("the lazy dog sleeps", "the lazy dog sleeps", [("lazy", "end"), ("dog", "start"), ("dog", "end")]),
    "a word before and after a pause": ("we saw you. then everyone left", "we saw you. Then everyone left",
                                        [("you.", "end"), ("Then", "start")]),
    "a word ending on a stop before another": ("we walked past the dark forest", "we walked past the dark forest",
                                                [("dark", "end"), ("forest", "start")]),
    "a repeated word": ("she said no no no to him", "she said no no no to him", [("said", "end"), ("to", "start")]),
    "a number written as figures": ("in nineteen ninety we met", "in 1990 we met", [("we", "start"), ("we", "end"), ("met", "start")]),
    "a hyphenated word": ("a cold-hearted man", "a cold-hearted man", [("a", "end"), ("cold-hearted", "start"), ("cold-hearted", "end")]),
    "a word outside the alphabet": ("we flew to tokyo today", "we flew to 東京 today", [("flew", "start"), ("today", "end")]),
    "the first and last word": ("hello there", "Hello there", [("Hello", "start"), ("there", "end")]),
}


def true_edges(said_words, text: str) -> dict[str, tuple[float, float]]:
    """The true edges of each recognised word whose text espeak-ng said as a word of its own."""
    truths = {plain(w.text): (w.start + LEAD, w.end + LEAD) for w in said_words if " " not in w.text}
    return {word: truths[plain(word)] for word in text.split() if plain(word) in truths}


@pytest.mark.parametrize(("said", "written", "checked"), CASES.values(), ids=CASES.keys())
def test_placed_words_get_edges_on_their_sound(said, written, checked):
    samples, rate, said_words = spoken(said)
    audio = at_16k(samples, rate)
    truths = true_edges(said_words, said if written == said else written)
    # The recogniser's edges are tens of milliseconds off inside speech: here all come 60 ms early, and a
    # word espeak-ng did not say as written takes the time between its neighbours.
    known = [truths.get(text) for text in written.split()]
    given = []
    for index, (text, edges) in enumerate(zip(written.split(), known, strict=True)):
        start, end = edges or (known[index - 1][1], known[index + 1][0])
        given.append(Word(text, round(start - 0.06, 3), round(end - 0.06, 3), 0.9))
    aligner = aligner_for("en")
    placements = aligner.placements(given, audio, 0.0)
    words = aligner.aligned(given, audio, levels(audio, SAMPLE_RATE), 0.0)
    unplaceable = [w.word for w, p in zip(given, placements, strict=True) if p is None]
    assert unplaceable == [w for w in written.split() if spelling(w, aligner.model.vocabulary) is None]
    assert [w.word for w in words if w.unaligned] == unplaceable, "a word it could not place is marked less certain"
    found = {w.word: {"start": w.start, "end": w.end} for w in words}
    for text, edge in checked:
        true = dict(zip(("start", "end"), truths[text], strict=True))[edge]
        assert found[text][edge] == pytest.approx(true, abs=CLOSE), (text, edge, words)
    for before, after in zip(words, words[1:], strict=False):
        assert before.end <= after.start, "words never overlap"
    # A word the aligner cannot place keeps the recogniser's edges, refined: it stays where it was heard.
    for word, first in zip(words, given, strict=True):
        if word.word in unplaceable:
            assert word.start < first.end and first.start < word.end


@pytest.mark.parametrize(("word", "spelled"), [
    ("Well,", ["WELL"]), ("don't", ["DON'T"]), ("cold-hearted", ["COLD", "HEARTED"]), ("‘quoted’", ["QUOTED"]),
    ("1990", None), ("3rd", None), ("東京", None), ("...", None), ("café", None),
])
def test_words_are_spelled_in_the_models_characters(word, spelled):
    vocabulary = Vocabulary.from_tokens({"<pad>": 0, "|": 1, "'": 2, **{chr(65 + i): 3 + i for i in range(26)}})
    found = spelling(word, vocabulary)
    ids = {i: c for c, i in vocabulary.ids.items()}
    assert (None if found is None else ["".join(ids[i] for i in part) for part in found]) == spelled


def test_a_language_without_an_aligner_keeps_the_recognisers_edges_marked_less_certain(tmp_path):
    path, _, _ = espeak_speech(tmp_path, SENTENCES[:1])
    words = TranscriptionRun(recogniser("base")).transcribe(path, language="fi").words
    assert words and all(w.unaligned for w in words)
    assert all(w.as_record()["unaligned"] is True for w in words)


def test_a_whole_transcription_has_edges_within_15_ms_inside_speech_and_across_its_pieces(tmp_path):
    # Over a minute of speech: decoded in several pieces, each aligned on its own.
    path, truths, _ = espeak_speech(tmp_path, SENTENCES)
    words = TranscriptionRun(recogniser("base")).transcribe(path).words
    errors = errors_against(words, truths)
    inner = np.abs(np.array(errors.inner_starts + errors.inner_ends))
    assert len(inner) > 100
    assert np.median(inner) <= 0.015 and np.mean(inner <= 0.05) >= 0.9
    assert abs(np.mean(errors.inner_starts + errors.inner_ends)) <= 0.01
    pauses = np.abs(np.array(errors.pause_starts + errors.pause_ends))
    assert np.median(pauses) <= 0.02


def test_running_the_acoustic_model_leaves_no_usage_reports_behind(tmp_path):
    folder = present_model(ENGLISH.name, Places.of())
    assert folder, "the set-up stored the aligner"
    script = f"from engine.speech.acoustic import AcousticModel; AcousticModel(__import__('pathlib').Path({str(folder)!r}))"
    env = {**os.environ, "XDG_CACHE_HOME": str(tmp_path / "cache"), "TMPDIR": str(tmp_path / "tmp"), "HOME": str(tmp_path),
           "PYTHONPATH": str(Path(__file__).resolve().parents[1])}
    (tmp_path / "tmp").mkdir()
    subprocess.run([sys.executable, "-c", script], env=env, check=True)
    assert [p.name for p in tmp_path.rglob("*")] == ["tmp"]


def test_an_aligner_that_cannot_be_had_leaves_the_recognisers_edges(monkeypatch):
    def unreachable(name, on_step):
        raise EngineError(f"{name} could not be fetched")

    monkeypatch.setattr("engine.speech.aligner.obtain_model", unreachable)
    aligner_for.cache_clear()
    try:
        assert aligner_for("en") is None
    finally:
        aligner_for.cache_clear()
