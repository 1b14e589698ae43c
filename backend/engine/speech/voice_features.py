"""What a voice sounds like, from the sound alone: cepstral frames of the speech, summed per stretch.

Each stretch of speech keeps only its frame count, the sum of its frames and the sum of their outer
products, which is all a Gaussian of the voice needs and adds up when stretches are joined; the audio
comes in blocks, so memory stays the same for any length of media.
"""

from collections.abc import Iterable
from dataclasses import dataclass

import numpy

RATE = 16000
_WINDOW, _HOP, _FFT = 400, 160, 512
"""25 ms frames every 10 ms, at RATE."""
_BANDS = 40
CEPSTRA = 19
"""Cepstral coefficients kept per frame: the first (the loudness) is left out, since it tells the level
of a recording and not the voice."""
_LOWEST, _HIGHEST = 60.0, 7600.0


def _mel(hertz: numpy.ndarray) -> numpy.ndarray:
    return 2595.0 * numpy.log10(1.0 + hertz / 700.0)


def _filter_bank() -> numpy.ndarray:
    edges = 700.0 * (10 ** (numpy.linspace(_mel(numpy.array(_LOWEST)), _mel(numpy.array(_HIGHEST)), _BANDS + 2) / 2595.0) - 1)
    bins = numpy.fft.rfftfreq(_FFT, 1 / RATE)
    low, centre, high = edges[:-2, None], edges[1:-1, None], edges[2:, None]
    return numpy.clip(numpy.minimum((bins - low) / (centre - low), (high - bins) / (high - centre)), 0.0, None)


_BANK = _filter_bank()
_DCT = numpy.cos(numpy.pi / _BANDS * (numpy.arange(_BANDS) + 0.5)[None, :] * numpy.arange(1, CEPSTRA + 1)[:, None])
_TAPER = numpy.hamming(_WINDOW)


def cepstra(samples: numpy.ndarray) -> numpy.ndarray:
    """The cepstral frames of mono samples at RATE: one row per whole frame, frame i starting at sample i*160."""
    count = 1 + (len(samples) - _WINDOW) // _HOP if len(samples) >= _WINDOW else 0
    if not count:
        return numpy.zeros((0, CEPSTRA))
    emphasised = numpy.append(samples[:1], samples[1:] - 0.97 * samples[:-1]).astype(numpy.float64)
    framed = numpy.lib.stride_tricks.sliding_window_view(emphasised, _WINDOW)[::_HOP][:count] * _TAPER
    power = numpy.abs(numpy.fft.rfft(framed, _FFT)) ** 2
    return numpy.log(power @ _BANK.T + 1e-8) @ _DCT.T


@dataclass(frozen=True)
class VoiceSums:
    """Per stretch: frames, their sum and the sum of their outer products."""

    frames: numpy.ndarray
    sums: numpy.ndarray
    squares: numpy.ndarray


def voice_sums(blocks: Iterable[numpy.ndarray], stretches: numpy.ndarray) -> VoiceSums:
    """The sums of the frames whose middle lies in each stretch ((start, end) seconds, in time order, apart)."""
    starts, ends = stretches[:, 0], stretches[:, 1]
    frames, sums = numpy.zeros(len(stretches)), numpy.zeros((len(stretches), CEPSTRA))
    squares = numpy.zeros((len(stretches), CEPSTRA, CEPSTRA))
    carried, first = numpy.zeros(0, dtype=numpy.float32), 0
    for block in blocks:
        carried = numpy.concatenate((carried, block))
        found = cepstra(carried)
        middles = (first + numpy.arange(len(found)) * _HOP + _WINDOW / 2) / RATE
        owner = numpy.searchsorted(starts, middles, side="right") - 1
        inside = (owner >= 0) & (middles < ends[numpy.maximum(owner, 0)])
        if inside.any():
            owner, taken = owner[inside], found[inside]
            # Frames come in time order, so each stretch's frames lie together.
            heads = numpy.flatnonzero(numpy.r_[True, owner[1:] != owner[:-1]])
            kept = owner[heads]
            frames[kept] += numpy.diff(numpy.r_[heads, len(owner)])
            sums[kept] += numpy.add.reduceat(taken, heads, axis=0)
            squares[kept] += numpy.add.reduceat(taken[:, :, None] * taken[:, None, :], heads, axis=0)
        used = len(found) * _HOP
        carried, first = carried[used:], first + used
    return VoiceSums(frames, sums, squares)
