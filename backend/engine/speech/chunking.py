"""Where long audio is cut into the pieces the recogniser decodes, each at most one decoding window long.

Each piece is decoded once, as a whole, so no word can be lost or doubled where the decoder would
otherwise move from one window to the next; the cuts go into pauses, so no word is cut either. A
cut depends only on the audio from the start of its piece, which lets a resumed run cut where an
uninterrupted one would.
"""

import numpy

from engine.speech.envelope import levels, sound_threshold

LONGEST = 29.0
"""Seconds of the longest piece: the model hears 30 s at a time."""
SHORTEST = 15.0
"""A piece is cut no sooner than this, so that few pieces fill a window only partly."""
_FRAME = 0.02
SILENT_DB = -60.0
"""A piece whose loudest frame is below this level holds no speech and is not decoded."""


def piece_length(samples: numpy.ndarray, rate: int) -> int:
    """How many of the samples (from the start of a piece) make the piece."""
    if len(samples) <= LONGEST * rate:
        return len(samples)
    frame_levels = levels(samples[: int(LONGEST * rate)], rate, _FRAME)
    quiet = frame_levels < sound_threshold(frame_levels)
    first = int(SHORTEST / _FRAME)
    edges = numpy.flatnonzero(numpy.diff(numpy.concatenate(([0], quiet[first:].astype(numpy.int8), [0]))))
    runs = [(int(a) + first, int(b) + first) for a, b in zip(edges[::2], edges[1::2], strict=True)]
    if runs:
        # The longest pause, the later one of equals, so that pieces stay long.
        a, b = max(runs, key=lambda run: (run[1] - run[0], run[0]))
        cut = (a + b) // 2
    else:
        cut = first + int(numpy.argmin(frame_levels[first:]))
    return int(cut * _FRAME * rate)


def holds_sound(samples: numpy.ndarray, rate: int) -> bool:
    return bool(len(samples)) and float(levels(samples, rate, _FRAME).max()) >= SILENT_DB
