"""Pauses in audio: runs of level windows whose every sample stays below a threshold."""

from dataclasses import dataclass

import numpy as np

from engine.levels import Levels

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
    silent = levels.magnitudes() < threshold(silence_db)
    edges = np.flatnonzero(np.diff(np.concatenate(([0], silent.astype(np.int8), [0]))))
    seconds_per_window = levels.window / levels.sample_rate
    shortest = min_silence_ms / 1000 - 1e-9
    found = []
    for first, after in zip(edges[0::2], edges[1::2]):
        start = first * seconds_per_window
        end = min(after * seconds_per_window, levels.duration)
        if end - start >= shortest:
            found.append(Pause(float(start), float(end)))
    return found
