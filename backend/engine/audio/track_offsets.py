"""Where tracks recorded together lie against each other in time.

Each voice's microphone also hears the others a little, so two tracks of one conversation share
sound even while the voices take turns: the lag at which their waveforms match is how much later
one started. The match is a cross-correlation with every frequency weighted alike (phase
transform), which gives a sharp peak whatever colour each room and microphone add. Tracks that share
too little sound to match (a perfectly isolated studio) are taken to have started together, and the
caller says so.
"""

from dataclasses import dataclass
from pathlib import Path

import numpy as np

from engine.media.ffmpeg import decode_audio

# The start of the first track that is compared: minutes of talk to match, little memory whatever the length.
COMPARED_SECONDS = 180.0
# The longest offset looked for: tracks of one conversation start within a minute of each other.
LONGEST_OFFSET = 60.0
# The bleed of a voice into another microphone is faint; the more samples, the more it stands out of
# the voice that microphone is for. An eighth of a millisecond per sample, as single floats.
_RATE = 8000
# How far the match must stand out of the correlation's other lags, in their standard deviations:
# tracks with no sound in common reach about 13, a faint bleed over a minute of talk 40 and more.
_STANDS_OUT = 20.0
SHARED_START = "shared start"
MATCHED_SOUND = "matched sound"


@dataclass(frozen=True)
class TrackOffset:
    seconds: float
    """Where this track's own start lies on the first track's time: its sound at t plays at t + seconds
    (negative when its recorder was started first)."""
    method: str
    """`MATCHED_SOUND` when the tracks' sound gave the offset, `SHARED_START` when it could not."""


def _sound(path: Path, seconds: float) -> np.ndarray:
    return np.frombuffer(decode_audio(path, _RATE, end=seconds), dtype=np.float32)


def best_lag(a: np.ndarray, b: np.ndarray, longest: int) -> tuple[int, float]:
    """The lag in samples at which `b` matches `a` (positive: b is later), within ±`longest`, and how
    far that match stands out of the others."""
    size = 1 << (len(a) + len(b) - 1).bit_length()
    spectrum = np.fft.rfft(b, size) * np.conj(np.fft.rfft(a, size))
    spectrum /= np.maximum(np.abs(spectrum), np.float32(1e-12))
    scores = np.fft.irfft(spectrum, size)
    # Lags 0.. then the negative ones, which the circular transform puts at the end.
    lags = np.concatenate((scores[: min(longest, len(b) - 1) + 1], scores[size - min(longest, len(a) - 1):]))
    order = np.concatenate((np.arange(0, min(longest, len(b) - 1) + 1), np.arange(-min(longest, len(a) - 1), 0)))
    best = int(np.argmax(lags))
    spread = float(np.std(lags)) or 1.0
    return int(order[best]), float(lags[best] - np.mean(lags)) / spread


def offset_between(first: Path, other: Path) -> TrackOffset:
    """Where `other` lies against `first`."""
    # The other track's start reaches as far as the longest offset beyond the compared stretch.
    a, b = _sound(first, COMPARED_SECONDS), _sound(other, COMPARED_SECONDS + LONGEST_OFFSET)
    lag, standing = best_lag(a, b, round(LONGEST_OFFSET * _RATE))
    if standing < _STANDS_OUT:
        return TrackOffset(0.0, SHARED_START)
    # Its sound comes `lag` samples later in its file than in the first's, so it is placed that much earlier.
    return TrackOffset(-lag / _RATE, MATCHED_SOUND)


def offsets(paths: list[Path]) -> list[TrackOffset]:
    """Each track's place against the first, which starts at 0."""
    return [TrackOffset(0.0, SHARED_START), *(offset_between(paths[0], path) for path in paths[1:])]
