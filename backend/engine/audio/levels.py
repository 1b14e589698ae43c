"""Signed peak levels of audio: per window, the largest and the smallest sample.

Peaks, not averages, so that reducing audio never shrinks its envelope: the loudest sample of
every window survives any number of reductions. PCM itself is levels with a window of one sample.
Levels travel in blocks, so that what reads them holds a block at a time whatever the media's length.
"""

import math
from collections.abc import Iterable
from dataclasses import dataclass

import numpy as np


@dataclass(frozen=True)
class Levels:
    """The level analysis of one audio track, mixed to mono."""

    sample_rate: int
    """Samples per second of the decoded audio."""
    window: int
    """Samples per level window; it divides `sample_rate`, so every window starts at an exact time."""
    frames: int
    """Number of decoded samples, which fixes the duration."""
    blocks: Iterable[tuple[np.ndarray, np.ndarray]]
    """The largest and the smallest sample (int16) of each window, in order, in blocks of any length; read once."""

    @property
    def rate(self) -> int:
        """Windows per second."""
        return self.sample_rate // self.window

    @property
    def duration(self) -> float:
        return self.frames / self.sample_rate


def window_for(sample_rate: int, target_rate: float) -> int:
    """The smallest window dividing `sample_rate` that gives at most `target_rate` windows per second."""
    ideal = max(1, math.ceil(sample_rate / target_rate))
    return next(size for size in range(ideal, sample_rate + 1) if sample_rate % size == 0)


def group(maxima: np.ndarray, minima: np.ndarray, size: int) -> tuple[np.ndarray, np.ndarray]:
    """Levels of windows `size` times longer; a shorter last window keeps its own peaks."""
    whole = len(maxima) // size * size
    top = maxima[:whole].reshape(-1, size).max(axis=1)
    bottom = minima[:whole].reshape(-1, size).min(axis=1)
    if whole < len(maxima):
        top = np.append(top, maxima[whole:].max())
        bottom = np.append(bottom, minima[whole:].min())
    return top, bottom


def signed_peaks(maxima: np.ndarray, minima: np.ndarray) -> np.ndarray:
    """Per window the sample of largest magnitude, keeping its sign (int16)."""
    return np.where(maxima.astype(np.int32) >= -minima.astype(np.int32), maxima, minima).astype(np.int16)


class StreamingGroup:
    """Groups levels that arrive in pieces of any length, as if they had arrived whole."""

    def __init__(self, size: int) -> None:
        self.size = size
        self._pending: tuple[np.ndarray, np.ndarray] | None = None

    def feed(self, maxima: np.ndarray, minima: np.ndarray) -> tuple[np.ndarray, np.ndarray]:
        """The groups this piece completes; the rest of it waits for the next piece."""
        if self._pending is not None:
            maxima = np.concatenate((self._pending[0], maxima))
            minima = np.concatenate((self._pending[1], minima))
        whole = len(maxima) // self.size * self.size
        self._pending = (maxima[whole:], minima[whole:]) if whole < len(maxima) else None
        return group(maxima[:whole], minima[:whole], self.size)

    def finish(self) -> tuple[np.ndarray, np.ndarray]:
        """The shorter last group, when the pieces did not end on a whole one."""
        pending, self._pending = self._pending, None
        return group(*(pending or _NONE), self.size)


_NONE = (np.zeros(0, np.int16), np.zeros(0, np.int16))
