"""The short-time level of mono speech, which word edges, chunk cuts and untranscribed gaps are judged on."""

import numpy

FRAME = 0.005
"""Seconds per level frame: fine enough to place a word edge within a few milliseconds."""
SILENT_DB = -90.0
"""The level given to digital silence, so that it stays a finite number."""


def levels(samples: numpy.ndarray, rate: int, frame: float = FRAME) -> numpy.ndarray:
    """The RMS level in dBFS of each whole frame of the samples (a last partial frame counts as a frame)."""
    size = max(1, round(frame * rate))
    count = -(-len(samples) // size)
    padded = numpy.zeros(count * size, dtype=numpy.float64)
    padded[: len(samples)] = samples
    power = numpy.mean(padded.reshape(count, size) ** 2, axis=1)
    return numpy.maximum(10 * numpy.log10(numpy.maximum(power, 1e-12)), SILENT_DB)


def noise_floor(frame_levels: numpy.ndarray) -> float:
    """The level of the quiet between words: a low percentile, since pauses are a minority of speech."""
    return float(numpy.percentile(frame_levels, 10)) if len(frame_levels) else SILENT_DB


def sound_threshold(frame_levels: numpy.ndarray) -> float:
    """The level above which a frame holds sound: well over the noise, and never far below the loudest speech."""
    if not len(frame_levels):
        return 0.0
    floor, loud = noise_floor(frame_levels), float(numpy.percentile(frame_levels, 95))
    return max(floor + 12.0, loud - 45.0, -70.0)
