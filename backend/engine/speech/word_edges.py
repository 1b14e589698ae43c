"""Word edges moved onto the sound of the words.

The recogniser places edges from its attention, to within a few tenths of a second: starts fall in
the silence before a word and ends come early, so a cut at a word's end clips its tail. Where two
words (or a word and the edge of the audio) are parted by a pause, the edges go to that pause's
ends; where no pause parts two words, they meet at the dip in the sound between the recogniser's
edges, since a stretch it gave to neither (or to both) is the sound of one or the other; and no
word starts or ends in the quiet around it.

Where a forced aligner has placed two neighbouring words, their edges come from it instead: a pause
counts only where it lies between the last sound the aligner hears of the one and the first of the
other (and, when no longer than a stop's closure, where the aligner's boundary falls in it), and
without one both share the aligner's boundary, moved onto the quietest moment next to it.
"""

from collections.abc import Sequence
from dataclasses import dataclass, replace

import numpy

from engine.speech.envelope import FRAME, sound_threshold
from engine.speech.transcript import Word

MIN_PAUSE = 0.03
"""Seconds of quiet that part two words; shorter dips are the closures inside a word."""
REACH = 0.3
"""How far from the recogniser's edge a pause is looked for, in seconds."""
LONG_PAUSE = 0.25
"""Quiet this long inside a word's time is no part of the word."""
SMOOTHING = 0.03
"""Seconds of sound averaged when looking for the dip where one word gives way to the next: longer
than a voice's pitch period, so the ripple of each period is not taken for a dip."""
DIP = 3.0
"""How far over its quietest level, in decibels, the dip between two words reaches."""
ALIGNED_REACH = 0.02
"""How far from the aligner's boundary the quietest moment is looked for: its frames are 20 ms long."""
ALIGNED_SMOOTHING = 0.015
"""Seconds of sound averaged when looking for that moment: about one pitch period of a low voice."""
PAUSE_MARGIN = 0.02
"""How far outside the stretch between two aligned words' sounds a pause may begin or end."""
CLOSURE = 0.12
"""The longest silence that can be a stop's closure inside a word: a shorter one the aligner's boundary
does not fall in is followed by its stop's release, which is the word's own sound."""


@dataclass(frozen=True)
class Placement:
    """Where a forced aligner heard a word, in seconds."""

    start: float
    """Where the word before gives way to this one (for a first word, where it is first heard)."""
    end: float
    """Where this word gives way to the next (for a last word, where it is last heard)."""
    first_heard: float
    """Where its first character is heard."""
    last_heard: float
    """Where its last character ends."""


def _quiet_runs(quiet: numpy.ndarray) -> list[tuple[int, int]]:
    """Runs [first, after) of quiet frames long enough to be a pause, or touching an end of the audio."""
    edges = numpy.flatnonzero(numpy.diff(numpy.concatenate(([0], quiet.astype(numpy.int8), [0]))))
    shortest = round(MIN_PAUSE / FRAME)
    runs = [(int(a), int(b)) for a, b in zip(edges[::2], edges[1::2], strict=True) if b - a >= shortest or a == 0 or b == len(quiet)]
    # The ends of the audio part words from nothing, like a pause of no length.
    return [(0, 0), *runs, (len(quiet), len(quiet))]


def _pause_near(runs: list[tuple[int, int]], low: float, high: float) -> tuple[int, int] | None:
    """The longest pause reaching into the frames [low, high)."""
    found = [run for run in runs if run[1] >= low and run[0] <= high]
    return max(found, key=lambda run: (run[1] - run[0], -run[0]), default=None)


def refined(words: Sequence[Word], frame_levels: numpy.ndarray, offset: float,
            placements: Sequence[Placement | None] | None = None) -> list[Word]:
    """The words of one stretch of audio, whose frame levels start at `offset` seconds, with edges on their
    sound; `placements` are where an aligner placed each word (None for one it could not place)."""
    if not words or not len(frame_levels):
        return list(words)
    placed = list(placements) if placements is not None else [None] * len(words)
    quiet = frame_levels < sound_threshold(frame_levels)
    smooth = _smoothed(frame_levels)
    fine = _smoothed(frame_levels, ALIGNED_SMOOTHING)
    runs = _quiet_runs(quiet)
    frame = lambda t: (t - offset) / FRAME  # noqa: E731 - a unit change used throughout
    time = lambda f: round(float(offset + f * FRAME), 3)  # noqa: E731
    starts = [p.start if p else w.start for w, p in zip(words, placed, strict=True)]
    ends = [p.end if p else w.end for w, p in zip(words, placed, strict=True)]
    reach = REACH / FRAME
    margin = PAUSE_MARGIN / FRAME
    for boundary in range(len(words) + 1):
        before, after = boundary - 1, boundary
        left = placed[before] if before >= 0 else None
        right = placed[after] if after < len(words) else None
        # Edges come early more often than late, so the pause is looked for mostly after them.
        if before < 0:
            low, high, floor, ceiling = frame(starts[0]) - reach, frame(starts[0]) + reach, -numpy.inf, frame(ends[0])
            if right:
                high = frame(right.first_heard) + margin
        elif after == len(words):
            low, high, floor, ceiling = frame(ends[-1]) - reach / 2, frame(ends[-1]) + reach, frame(starts[-1]), numpy.inf
            if left:
                low = frame(left.last_heard) - margin
        elif left and right:
            low, high = frame(left.last_heard) - margin, frame(right.first_heard) + margin
            floor, ceiling = frame(left.first_heard), frame(right.last_heard)
        else:
            early, late = sorted((frame(ends[before]), frame(starts[after])))
            low, high = early - reach / 2, late + reach
            # Next to a word the aligner placed, the pause is looked for no further than its edge.
            if left:
                high = min(high, late + margin)
            if right:
                low = max(low, early - margin)
            floor, ceiling = frame((starts[before] + ends[before]) / 2), frame((starts[after] + ends[after]) / 2)
        pause = _pause_near(runs, max(low, floor), min(high, ceiling))
        # A short silence the aligner's boundary misses is a stop's closure inside one of the words.
        if pause and left and right and pause[1] - pause[0] <= CLOSURE / FRAME \
                and not pause[0] - margin <= frame(ends[before]) <= pause[1] + margin:
            pause = None
        if pause:
            # A word stays longer than nothing: a pause past its other edge is its silence, not its edge.
            if before >= 0 and time(pause[0]) > starts[before]:
                ends[before] = time(pause[0])
            if after < len(words) and time(pause[1]) < ends[after]:
                starts[after] = time(pause[1])
        elif left and right:
            middle = frame(ends[before])
            ends[before] = starts[after] = time(_quietest(fine, middle - ALIGNED_REACH / FRAME, middle + ALIGNED_REACH / FRAME))
        elif before >= 0 and after < len(words) and ends[before] != starts[after]:
            ends[before] = starts[after] = time(_dip(smooth, max(early, floor), min(late, ceiling)))
    return [_on_sound(replace(w, start=s, end=e), quiet, frame, time) for w, s, e in zip(words, starts, ends, strict=True)]


def _smoothed(frame_levels: numpy.ndarray, seconds: float = SMOOTHING) -> numpy.ndarray:
    # An odd number of frames, so that each average is centred on its frame.
    width = round(seconds / FRAME) // 2 * 2 + 1
    power = numpy.convolve(10 ** (frame_levels / 10), numpy.ones(width) / width, mode="same")
    return 10 * numpy.log10(numpy.maximum(power, 1e-12))


def _dip(smooth: numpy.ndarray, low: float, high: float) -> float:
    """The middle of the quietest stretch of the frames from `low` to `high`, where one word's sound gives
    way to the next's; sound without a dip there gives the middle of the whole stretch."""
    first, after = max(0, round(low)), min(len(smooth), round(high))
    if after <= first:
        return (low + high) / 2
    part = smooth[first:after]
    lowest = int(numpy.argmin(part))
    louder = numpy.flatnonzero(part > part[lowest] + DIP)
    quiet_from = louder[louder < lowest].max(initial=-1) + 1
    louder_again = louder[louder > lowest].min(initial=len(part))
    return first + (quiet_from + louder_again) / 2


def _quietest(smooth: numpy.ndarray, low: float, high: float) -> float:
    """The middle of the quietest frame from `low` to `high`; their middle when they hold no frame."""
    first, after = max(0, round(low)), min(len(smooth), round(high) + 1)
    if after <= first:
        return (low + high) / 2
    return first + int(numpy.argmin(smooth[first:after])) + 0.5


def _on_sound(word: Word, quiet: numpy.ndarray, frame, time) -> Word:
    """The word trimmed so it neither starts nor ends in quiet, and ended at a long pause inside it (what
    lies past such a pause is a breath or a noise the recogniser took in); a word with no sound under it
    stays as it is."""
    first, last = max(0, int(frame(word.start))), min(len(quiet), int(numpy.ceil(frame(word.end))))
    sound = numpy.flatnonzero(~quiet[first:last])
    if not len(sound):
        return word
    gaps = numpy.flatnonzero(numpy.diff(sound) > LONG_PAUSE / FRAME)
    end = sound[gaps[0]] if len(gaps) else sound[-1]
    return replace(word, start=max(word.start, time(first + sound[0])), end=min(word.end, time(first + end + 1)))
