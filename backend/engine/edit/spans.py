"""Kept spans of a source: read from their JSON form, ordered and merged, and where they split a stream."""

import math
from collections.abc import Iterable
from dataclasses import dataclass
from typing import Any

from engine.base.errors import EngineError


@dataclass(frozen=True)
class Span:
    start: float
    """Seconds from the start of the source."""
    end: float


def parse_spans(value: Any) -> tuple[Span, ...]:
    """Spans from their JSON form, a list of {start, end} in seconds."""
    if not isinstance(value, list):
        raise EngineError("Keep segments must be a list of {start, end} in seconds")
    spans = []
    for item in value:
        bounds = (item.get("start"), item.get("end")) if isinstance(item, dict) else (None, None)
        if not all(isinstance(b, (int, float)) and not isinstance(b, bool) and math.isfinite(b) for b in bounds):
            raise EngineError(f"A keep segment needs a numeric start and end in seconds, got {item!r}")
        spans.append(Span(float(bounds[0]), float(bounds[1])))
    return tuple(spans)


def merged(spans: Iterable[Span], duration: float) -> tuple[Span, ...]:
    """The spans inside the media, ordered, with overlapping and touching spans merged and empty ones dropped."""
    limit = duration if duration > 0 else math.inf
    clipped = sorted((max(s.start, 0.0), min(s.end, limit)) for s in spans)
    joined: list[list[float]] = []
    for start, end in clipped:
        if end <= start:
            continue
        if joined and start <= joined[-1][1]:
            joined[-1][1] = max(joined[-1][1], end)
        else:
            joined.append([start, end])
    return tuple(Span(start, end) for start, end in joined)


def normalise(spans: Iterable[Span], duration: float) -> tuple[Span, ...]:
    """The spans `merged`, refusing a list that keeps no time of the media."""
    result = merged(spans, duration)
    if not result:
        raise EngineError("Nothing to export: the keep segments hold no time inside the media")
    return result


# The editor knows the media's length as its player reports it, which may fall a few milliseconds
# short of the file's own; a kept span ending this close to the end is meant to run to the end.
END_TOLERANCE = 0.05


def to_the_end(spans: tuple[Span, ...], duration: float) -> tuple[Span, ...]:
    """The spans, the last running to the end of the media when it stops just short of it."""
    if not spans or duration <= 0 or not duration - END_TOLERANCE <= spans[-1].end < duration:
        return spans
    return (*spans[:-1], Span(spans[-1].start, duration))


def kept_spans(cuts: Iterable[Span], duration: float) -> tuple[Span, ...]:
    """What an edit keeps: the media from 0 to its duration less every cut.

    Preview, export, captions and chapters all take their times from this one rule, so what
    plays is what is written.
    """
    if duration <= 0:
        return ()
    kept: list[Span] = []
    position = 0.0
    for cut in merged(cuts, duration):
        if cut.start > position:
            kept.append(Span(position, cut.start))
        position = cut.end
    if position < duration:
        kept.append(Span(position, duration))
    return tuple(kept)


def split_points(spans: tuple[Span, ...], duration: float) -> tuple[list[float], list[int]]:
    """Where to split a stream for ordered, separate spans, and which part holds each span."""
    cuts: list[float] = []
    kept: list[int] = []
    position = 0.0
    for index, span in enumerate(spans):
        if span.start > position:
            cuts.append(span.start)
        kept.append(len(cuts))
        # Only the last span may run to the end uncut: spans past the end of a stream that is
        # shorter than the media still need a part each.
        if index < len(spans) - 1 or duration <= 0 or span.end < duration:
            cuts.append(span.end)
        position = span.end
    return cuts, kept
