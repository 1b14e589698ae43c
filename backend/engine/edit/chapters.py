"""Chapters written into an export: the editor's markers, placed on the output's time line.

Markers are given in source seconds. Each becomes a chapter starting where that moment plays in the
output (a marker inside a cut starts at the joint, where the next kept moment plays); the first
chapter starts at 0 and each runs until the next one starts.
"""

from collections.abc import Sequence
from dataclasses import dataclass

from engine.edit.timeline import Piece, output_time


@dataclass(frozen=True)
class Chapter:
    start: float
    """Source seconds."""
    title: str


@dataclass(frozen=True)
class PlacedChapter:
    start: float
    """Output seconds."""
    end: float
    title: str


def place(chapters: Sequence[Chapter], timeline: Sequence[Piece], length: float) -> list[PlacedChapter]:
    """The chapters on the output's time line, in order, the first from 0, each ending where the next starts."""
    starts = sorted((output_time(c.start, timeline), c.title) for c in sorted(chapters, key=lambda c: c.start))
    if starts:
        starts[0] = (0.0, starts[0][1])
    ends = [start for start, _ in starts[1:]] + [length]
    return [PlacedChapter(start, max(start, end), title) for (start, title), end in zip(starts, ends, strict=True)]


def _escaped(text: str) -> str:
    # The metadata format gives these characters a meaning of their own unless escaped.
    for char in "\\=;#\n":
        text = text.replace(char, "\\" + char)
    return text


def ffmetadata(chapters: Sequence[PlacedChapter]) -> str:
    """The chapters as an ffmpeg metadata file, in milliseconds."""
    lines = [";FFMETADATA1"]
    for chapter in chapters:
        lines += ["[CHAPTER]", "TIMEBASE=1/1000", f"START={round(chapter.start * 1000)}",
                  f"END={round(chapter.end * 1000)}", f"title={_escaped(chapter.title)}"]
    return "\n".join(lines) + "\n"
