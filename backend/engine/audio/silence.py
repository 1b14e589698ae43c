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
    """Every silence at least `min_silence_ms` long, its edges exact to one level window.

    The levels are read block by block: a silence still running at the end of a block is carried
    into the next, so that only the pauses found are kept, however long the media.
    """
    # Samples are whole numbers, so "magnitude below the threshold" is "magnitude at most `loudest`";
    # comparing the 16-bit levels directly keeps a re-detection of an hour in a few milliseconds.
    loudest = min(math.ceil(threshold(silence_db)) - 1, 32767)
    found: list[Pause] = []
    done = 0
    # Where a silence that reaches the end of the blocks read so far began.
    running: int | None = None
    for maxima, minima in levels.blocks:
        if not len(maxima):
            continue
        padded = np.zeros(len(maxima) + 2, dtype=bool)
        padded[1:-1] = (maxima <= loudest) & (minima >= -loudest)
        edges = np.flatnonzero(padded[1:] != padded[:-1]) + done
        starts, ends = edges[0::2], edges[1::2]
        if running is not None and len(starts) and starts[0] == done:
            starts[0] = running
        elif running is not None:
            starts, ends = np.insert(starts, 0, running), np.insert(ends, 0, done)
        done += len(maxima)
        running = None
        if len(ends) and ends[-1] == done:
            running, starts, ends = int(starts[-1]), starts[:-1], ends[:-1]
        found += _long_enough(levels, starts, ends, min_silence_ms)
    if running is not None:
        found += _long_enough(levels, np.array([running]), np.array([done]), min_silence_ms)
    return found


def _long_enough(levels: Levels, starts: np.ndarray, ends: np.ndarray, min_silence_ms: float) -> list[Pause]:
    """The runs of silent windows, from their first window to the one after their last, that last long enough."""
    begin = starts * levels.window / levels.sample_rate
    end = np.minimum(ends * levels.window / levels.sample_rate, levels.duration)
    # Speech has countless silent instants between waves; only the long runs are pauses.
    kept = end - begin >= min_silence_ms / 1000 - 1e-9
    return [Pause(float(a), float(b)) for a, b in zip(begin[kept], end[kept], strict=True)]
