"""Where decoding windows meet: speech left without words, and a word recognised twice."""

import re
from collections.abc import Sequence
from itertools import pairwise

import numpy

from engine.speech.envelope import FRAME, sound_threshold
from engine.speech.transcript import Word

LONGEST_DIP = 0.15
"""Quiet shorter than this inside a stretch of sound is part of it (a closure, a breath between syllables)."""
SHORTEST_SPEECH = 0.3
"""Sound outside every word for at least this long is taken for untranscribed speech."""
MARGIN = 0.15
"""Seconds of context given on each side of a gap when it is recognised again."""
SURE = 0.5
"""A word found again in a gap is added only when the recogniser is at least this sure of it: a gap
is often a breath or a noise, over which it guesses."""


def untranscribed(words: Sequence[Word], frame_levels: numpy.ndarray, offset: float) -> list[tuple[float, float]]:
    """Spans (start, end) in seconds of sound that lies under no word, long enough to be speech."""
    if not len(frame_levels):
        return []
    sound = frame_levels >= sound_threshold(frame_levels)
    covered = numpy.zeros(len(sound), dtype=bool)
    for word in words:
        covered[max(0, int((word.start - offset) / FRAME)): max(0, int(numpy.ceil((word.end - offset) / FRAME)))] = True
    free = sound & ~covered
    # Bridge short dips so that one spoken word counts as one stretch.
    dips = round(LONGEST_DIP / FRAME)
    filled = free.copy()
    indices = numpy.flatnonzero(free)
    for a, b in pairwise(indices):
        if 1 < b - a <= dips and not covered[a:b].any():
            filled[a:b] = True
    edges = numpy.flatnonzero(numpy.diff(numpy.concatenate(([0], filled.astype(numpy.int8), [0]))))
    end_of_audio = offset + len(frame_levels) * FRAME
    return [
        (round(float(max(offset, offset + a * FRAME - MARGIN)), 3), round(float(min(end_of_audio, offset + b * FRAME + MARGIN)), 3))
        for a, b in zip(edges[::2], edges[1::2], strict=True)
        if (b - a) * FRAME >= SHORTEST_SPEECH
    ]


def _plain(word: Word) -> str:
    return re.sub(r"\W", "", word.word.lower())


def without_twins(words: Sequence[Word]) -> list[Word]:
    """The words in time order with a repeated word removed where it overlaps its twin in time; the surer copy stays."""
    kept: list[Word] = []
    for word in sorted(words, key=lambda w: (w.start, w.end)):
        twin = next((k for k in reversed(kept[-3:]) if _plain(k) == _plain(word) and k.end > word.start), None)
        if twin is None:
            kept.append(word)
        elif word.confidence > twin.confidence:
            kept[kept.index(twin)] = word
    return kept


def inserted(words: Sequence[Word], found: Sequence[Word], spans: Sequence[tuple[float, float]]) -> list[Word]:
    """The words with those found again in the gaps added: each sure one whose middle lies in a gap and in no word."""

    def in_gap(word: Word) -> bool:
        middle = (word.start + word.end) / 2
        return word.confidence >= SURE and any(a <= middle < b for a, b in spans) and not any(w.start <= middle < w.end for w in words)

    return without_twins([*words, *(w for w in found if in_gap(w))])
