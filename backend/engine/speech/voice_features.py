"""What a voice sounds like, from the sound alone: cepstral frames of the speech, summed per stretch.

Each stretch of speech keeps only its frame count, the sum of its frames and the sum of their outer
products, which is all a Gaussian of the voice needs and adds up when stretches are joined; the audio
comes in blocks, so memory stays the same for any length of media.
"""

from collections.abc import Iterable
from dataclasses import dataclass

import numpy

from engine.speech.envelope import sound_threshold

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


def cepstra(samples: numpy.ndarray) -> tuple[numpy.ndarray, numpy.ndarray]:
    """The cepstral frames of mono samples at RATE, one row per whole frame, frame i starting at sample i*160,
    and each frame's level in dBFS."""
    count = 1 + (len(samples) - _WINDOW) // _HOP if len(samples) >= _WINDOW else 0
    if not count:
        return numpy.zeros((0, CEPSTRA)), numpy.zeros(0)
    plain = numpy.lib.stride_tricks.sliding_window_view(samples.astype(numpy.float64), _WINDOW)[::_HOP][:count]
    level = 10 * numpy.log10(numpy.maximum(numpy.mean(plain**2, axis=1), 1e-9))
    emphasised = numpy.append(samples[:1], samples[1:] - 0.97 * samples[:-1]).astype(numpy.float64)
    framed = numpy.lib.stride_tricks.sliding_window_view(emphasised, _WINDOW)[::_HOP][:count] * _TAPER
    power = numpy.abs(numpy.fft.rfft(framed, _FFT)) ** 2
    return numpy.log(power @ _BANK.T + 1e-8) @ _DCT.T, level


@dataclass(frozen=True)
class VoiceSums:
    """Per stretch: frames, their sum and the sum of their outer products."""

    frames: numpy.ndarray
    sums: numpy.ndarray
    squares: numpy.ndarray


@dataclass(frozen=True)
class Heard:
    """What the frames of stretches of speech tell: their voices, and where in each there is sound."""

    voices: VoiceSums
    sounding: list[list[tuple[float, float]]]
    """Per stretch, the spans (seconds) whose frames rise above the media's noise, parted by pauses
    of at least 0.15 s; empty for a stretch with no such frame."""


_PAUSE = 15
"""Quiet frames (0.15 s) that part two spans of sound."""
_BELOW_LOUDEST = 25.0
"""dB under a stretch's loudest frame below which a frame is taken for quiet; the speaker benchmark chose it
(at 30 and 35 the turns took in a recording's hum)."""


def _sounding(middles: numpy.ndarray, loud: numpy.ndarray) -> list[tuple[float, float]]:
    sound = numpy.flatnonzero(loud)
    if not len(sound):
        return []
    breaks = numpy.flatnonzero(numpy.diff(sound) > _PAUSE)
    firsts, lasts = numpy.r_[sound[0], sound[breaks + 1]], numpy.r_[sound[breaks], sound[-1]]
    half = _HOP / RATE / 2
    return [(float(middles[a] - half), float(middles[b] + half)) for a, b in zip(firsts, lasts, strict=True)]


def voice_sums(blocks: Iterable[numpy.ndarray], stretches: numpy.ndarray) -> Heard:
    """The sums of the frames whose middle lies in each stretch ((start, end) seconds, in time order, apart),
    and where in each there is sound."""
    starts, ends = stretches[:, 0], stretches[:, 1]
    frames, sums = numpy.zeros(len(stretches)), numpy.zeros((len(stretches), CEPSTRA))
    squares = numpy.zeros((len(stretches), CEPSTRA, CEPSTRA))
    carried, first = numpy.zeros(0, dtype=numpy.float32), 0
    # Every frame's level, for the noise of the whole media, and the stretch, place and level of each frame
    # inside one: 16 bytes a frame, 17 MB for three hours.
    all_levels, owners, places, inside_levels = [], [], [], []
    for block in blocks:
        carried = numpy.concatenate((carried, block))
        found, level = cepstra(carried)
        middles = (first + numpy.arange(len(found)) * _HOP + _WINDOW / 2) / RATE
        owner = numpy.searchsorted(starts, middles, side="right") - 1
        inside = (owner >= 0) & (middles < ends[numpy.maximum(owner, 0)])
        all_levels.append(level.astype(numpy.float32))
        owners.append(owner[inside].astype(numpy.int32))
        places.append((first // _HOP + numpy.flatnonzero(inside)).astype(numpy.int32))
        inside_levels.append(level[inside].astype(numpy.float32))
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
    threshold = sound_threshold(numpy.concatenate([numpy.zeros(0, dtype=numpy.float32), *all_levels]))
    owner, place, level = (numpy.concatenate([numpy.zeros(0, dtype=kind), *parts]) for parts, kind in
                           ((owners, numpy.int32), (places, numpy.int32), (inside_levels, numpy.float32)))
    middles = (place * _HOP + _WINDOW / 2) / RATE
    heads = numpy.searchsorted(owner, numpy.arange(len(stretches) + 1))
    # Within a stretch, sound is what rises within _BELOW_LOUDEST of its loudest frame as well: a room's
    # hum under one recording lies far above the quiet of another.
    sounding = [_sounding(middles[a:b], level[a:b] >= max(threshold, level[a:b].max(initial=-200.0) - _BELOW_LOUDEST))
                for a, b in zip(heads[:-1], heads[1:], strict=True)]
    return Heard(VoiceSums(frames, sums, squares), sounding)
