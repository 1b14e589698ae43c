"""Pauses in audio: runs of level windows whose every sample stays below a threshold."""

import math
from dataclasses import dataclass

import numpy as np

from engine.audio.levels import Levels

FULL_SCALE = 32768


@dataclass(frozen=True)
class Pause:
    start: float
    end: float

    @property
    def duration(self) -> float:
        return self.end - self.start


def threshold(silence_db: float) -> float:
    """The sample magnitude below which audio counts as silence, from decibels below full scale."""
    return 10 ** (silence_db / 20) * FULL_SCALE


def pauses(levels: Levels, min_silence_ms: float, silence_db: float) -> list[Pause]:
    """Every silence at least `min_silence_ms` long, its edges exact to one level window."""
    # Samples are whole numbers, so "magnitude below the threshold" is "magnitude at most `loudest`";
    # comparing the 16-bit levels directly keeps a re-detection of an hour in a few milliseconds.
    loudest = min(math.ceil(threshold(silence_db)) - 1, 32767)
    padded = np.zeros(len(levels.maxima) + 2, dtype=bool)
    padded[1:-1] = (levels.maxima <= loudest) & (levels.minima >= -loudest)
    edges = np.flatnonzero(padded[1:] != padded[:-1])
    starts = edges[0::2] * levels.window / levels.sample_rate
    ends = np.minimum(edges[1::2] * levels.window / levels.sample_rate, levels.duration)
    # Speech has countless silent instants between waves; only the long runs are pauses.
    long_enough = ends - starts >= min_silence_ms / 1000 - 1e-9
    return [Pause(float(start), float(end)) for start, end in zip(starts[long_enough], ends[long_enough], strict=True)]
