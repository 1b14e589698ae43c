"""The output's time line: kept spans of the source, cut further where the speed changes.

Zones are given in source seconds. An export keeps some spans of the source and plays parts of
them faster or slower; a piece is a stretch of the source kept at one speed, and the output is the
pieces one after the other.
"""

from collections.abc import Sequence
from dataclasses import dataclass
from itertools import pairwise

from engine.edit.spans import Span


@dataclass(frozen=True)
class SpeedRange:
    start: float
    end: float
    speed: float


@dataclass(frozen=True)
class Piece:
    start: float
    """Source seconds."""
    end: float
    speed: float
    fade_in: bool
    """Whether the piece starts at a joint, where the source was cut."""
    fade_out: bool
    """Whether the piece ends at a joint."""

    @property
    def length(self) -> float:
        """Seconds the piece lasts in the output."""
        return (self.end - self.start) / self.speed


def on_frame(t: float, fps: float) -> float:
    """The frame boundary nearest to `t`, to the microsecond that ffmpeg's filters read."""
    return round(round(t * fps) / fps, 6)


def speed_at(t: float, speeds: Sequence[SpeedRange]) -> float:
    """The speed of the first range holding `t`, as playback does; 1 outside every range."""
    return next((r.speed for r in speeds if r.start <= t < r.end), 1.0)


def pieces(keep: Sequence[Span], speeds: Sequence[SpeedRange], duration: float) -> list[Piece]:
    """The ordered, merged kept spans, cut at every speed boundary inside them."""
    result: list[Piece] = []
    for index, span in enumerate(keep):
        bounds = sorted({span.start, span.end, *(t for r in speeds for t in (r.start, r.end) if span.start < t < span.end)})
        for first, (start, end) in enumerate(pairwise(bounds)):
            result.append(Piece(
                start, end, speed_at(start, speeds),
                fade_in=first == 0 and start > 0,
                fade_out=end == span.end and (index < len(keep) - 1 or end < duration),
            ))
    return result


def output_time(t: float, timeline: Sequence[Piece]) -> float:
    """Where source time `t` falls in the output; a time inside a cut falls on the joint."""
    position = 0.0
    for piece in timeline:
        if t <= piece.start:
            break
        position += (min(t, piece.end) - piece.start) / piece.speed
    return position


def output_length(timeline: Sequence[Piece]) -> float:
    return sum(piece.length for piece in timeline)
