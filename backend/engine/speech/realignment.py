"""Words whose text the user corrected, aligned to their sound again, so that their edges follow the
text the user sees: a word corrected into two ("cold hearted" for "coldhearted") becomes two words.

The stretch given runs from the first word's start to the last word's end; those two outer edges
border words that were not changed and stay where they are.
"""

from dataclasses import replace
from pathlib import Path

import numpy

from engine.base.errors import EngineError
from engine.speech import envelope
from engine.speech.aligner import aligner_for
from engine.speech.recognition import SAMPLE_RATE
from engine.speech.transcript import Word
from engine.speech.transcription import _samples
from engine.speech.word_edges import refined

CONTEXT = 2.0
"""Seconds of sound on each side of the stretch that its levels are judged with."""


def split(words: list[Word]) -> list[Word]:
    """Each word with spaces in its text as that many words, its time shared out by their letters."""
    found = []
    for word in words:
        parts = word.word.split()
        letters = numpy.cumsum([0, *(len(p) for p in parts)]) / max(1, sum(len(p) for p in parts))
        times = [round(word.start + share * (word.end - word.start), 3) for share in letters]
        found += [Word(part, times[i], times[i + 1], word.confidence) for i, part in enumerate(parts)]
    return found


def realigned(media: Path, words: list[Word], language: str | None) -> list[Word]:
    """The words, split where their text has spaces, with edges aligned to the media's sound; with no
    aligner for the language, as split, on the recogniser's times."""
    words = split(words)
    if not words:
        return words
    start, end = words[0].start, words[-1].end
    if end <= start:
        raise EngineError(f"Cannot align words from {start} to {end}: they must end after they start")
    aligner = aligner_for(language)
    if aligner is None:
        return [replace(w, unaligned=True) for w in words]
    # The sound around the stretch tells how loud its pauses are: within a few words, the quietest
    # moments are the weak sounds of speech, not the quiet between words.
    first = max(0.0, start - CONTEXT)
    wide = numpy.concatenate([*_samples(Path(media).absolute(), first, end + CONTEXT), numpy.zeros(0, dtype=numpy.float32)])
    inside = wide[round((start - first) * SAMPLE_RATE):round((end - first) * SAMPLE_RATE)]
    placements = aligner.placements(words, inside, start)
    placed = refined(words, envelope.levels(wide, SAMPLE_RATE), first, placements)
    # The outer edges are the unchanged neighbours' too.
    placed = [replace(w, start=min(max(w.start, start), end), end=min(max(w.end, start), end), unaligned=p is None)
              for w, p in zip(placed, placements, strict=True)]
    placed[0] = replace(placed[0], start=start)
    placed[-1] = replace(placed[-1], end=end)
    return placed
