"""Short clips heard together in the recogniser's windows, each followed by silence, and the words found
there given back to the clip they lie in.

A window costs as much to hear however little of it holds sound, so the short stretches recognised
again between words share windows instead of taking one each.
"""

from collections.abc import Sequence
from dataclasses import dataclass, replace

import numpy

from engine.speech.chunking import LONGEST
from engine.speech.transcript import Word

SPACER = 1.0
"""Seconds of silence after each clip, so that the recogniser hears each on its own."""
ROOM = LONGEST + SPACER
"""Seconds a window holds: the longest piece and the silence after it."""


@dataclass(frozen=True)
class Place:
    """Where a clip lies: its window, and its start and length in seconds."""

    window: int
    start: float
    length: float


def shared(clips: Sequence[numpy.ndarray], rate: int) -> tuple[list[numpy.ndarray], list[Place]]:
    """The clips in order in as few windows as they fill, and where each lies."""
    spacer = numpy.zeros(round(SPACER * rate), dtype=numpy.float32)
    room = round(ROOM * rate)
    windows: list[list[numpy.ndarray]] = []
    places: list[Place] = []
    filled = room
    for clip in clips:
        if filled + len(clip) + len(spacer) > room:
            windows.append([])
            filled = 0
        places.append(Place(len(windows) - 1, filled / rate, len(clip) / rate))
        windows[-1] += [clip, spacer]
        filled += len(clip) + len(spacer)
    return [numpy.concatenate(parts) for parts in windows], places


def given_back(found: Sequence[Sequence[Word]], places: Sequence[Place]) -> list[list[Word]]:
    """The words of each clip, in seconds from its start: those of its window whose middle lies in it."""

    def moved(word: Word, place: Place) -> Word:
        return replace(word, start=round(max(0.0, word.start - place.start), 3), end=round(min(place.length, word.end - place.start), 3))

    return [[moved(w, place) for w in found[place.window] if place.start <= (w.start + w.end) / 2 < place.start + place.length]
            for place in places]
