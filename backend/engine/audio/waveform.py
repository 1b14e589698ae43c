"""The waveform the timeline draws: signed peaks as a 16-bit mono WAV at a rate fitted to the media."""

import math
import struct

import numpy as np

from engine.audio.levels import window_for

# The timeline holds one float per waveform frame; this many keeps hour-long media light while
# media up to a quarter hour keeps every sample the timeline can show at its deepest zoom.
FRAME_BUDGET = 1_000_000


def waveform_window(sample_rate: int, duration: float | None, level_window: int) -> int:
    """Samples of decoded audio per waveform frame: every sample for short media, fewer for long.

    A window at least as long as the level window is a multiple of it, so the waveform of long
    media is grouped from the levels instead of from the samples.
    """
    known = duration is not None and math.isfinite(duration) and duration > 0
    target = min(sample_rate, FRAME_BUDGET / duration) if known else 100
    level_rate = sample_rate // level_window
    if target >= level_rate:
        return window_for(sample_rate, target)
    return level_window * window_for(level_rate, target)


def wav_header(frames: int, rate: int) -> bytes:
    """The 44-byte header of a mono 16-bit PCM WAV with `frames` samples at `rate`."""
    data_size = frames * 2
    return (
        b"RIFF" + struct.pack("<I", 36 + data_size) + b"WAVE"
        + b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
        + b"data" + struct.pack("<I", data_size)
    )


def wav_bytes(peaks: np.ndarray, rate: int) -> bytes:
    return wav_header(len(peaks), rate) + peaks.astype("<i2").tobytes()
