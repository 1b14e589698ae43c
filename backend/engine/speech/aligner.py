"""Recognised words placed on their sound by a forced aligner: the acoustic model hears the piece, the
words' characters are aligned to what it hears, and the word edges are refined from there.

The recogniser's edges come from its attention and sit tens of milliseconds off inside continuous
speech; the aligner's come from frames of 20 ms. Languages without an alignment model keep the
recogniser's refined edges.
"""

import functools
import sys
from collections.abc import Sequence
from dataclasses import replace

import numpy

from engine.base.errors import EngineError
from engine.speech.acoustic import FRAME, AcousticModel
from engine.speech.aligner_model import obtain, source_for
from engine.speech.alignment import align
from engine.speech.recognition import SAMPLE_RATE
from engine.speech.transcript import Word
from engine.speech.word_edges import Placement, refined

SLACK = 0.05
"""How far into a word the aligner cannot spell its neighbours' characters may reach: the recogniser's
edges are as far off as this inside speech."""


class Aligner:
    def __init__(self, model: AcousticModel):
        self.model = model

    def placements(self, words: Sequence[Word], samples: numpy.ndarray, offset: float) -> list[Placement | None]:
        """Where each word lies in the samples, which start at `offset` seconds; None for one it cannot place."""
        heard = [((w.start - offset + SLACK) / FRAME, (w.end - offset - SLACK) / FRAME) for w in words]
        found = align(self.model.log_probs(samples), [w.word for w in words], self.model.vocabulary, heard)
        seconds = lambda f: round(offset + f * FRAME, 3)  # noqa: E731 - a unit change
        return [Placement(seconds(p.start), seconds(p.end), seconds(p.first), seconds(p.after)) if p else None for p in found]

    def aligned(self, words: Sequence[Word], samples: numpy.ndarray, frame_levels: numpy.ndarray, offset: float) -> list[Word]:
        """The words of a piece with their edges on their sound, as the aligner and the pauses place them."""
        if not words:
            return list(words)
        placements = self.placements(words, samples, offset)
        # The last level frame may run past the samples' end: no edge goes there.
        last = round(offset + len(samples) / SAMPLE_RATE, 3)
        return [replace(w, start=min(w.start, last), end=min(w.end, last), unaligned=p is None)
                for w, p in zip(refined(words, frame_levels, offset, placements), placements, strict=True)]


@functools.lru_cache(maxsize=2)
def aligner_for(language: str | None) -> Aligner | None:
    """The aligner of a language, loaded once; None when no model aligns it or its model cannot be had
    (a machine that cannot fetch it): the words then keep the recogniser's edges, marked unaligned."""
    source = source_for(language)
    if source is None:
        return None
    try:
        return Aligner(AcousticModel(obtain(source)))
    except EngineError as failure:
        print(f"Word edges stay the recogniser's: {failure}", file=sys.stderr)
        return None
