"""The sentences of a transcript's words, and stretches of whole sentences of a wanted length.

A sentence ends where the transcript's segments end: at a full stop, question or exclamation mark
that a pause follows (so "Mr." inside a sentence does not end it), or at a long pause.
"""

from collections.abc import Sequence
from dataclasses import dataclass

from engine.speech.transcript import ends_sentence


@dataclass(frozen=True)
class Word:
    text: str
    start: float
    end: float


@dataclass(frozen=True)
class Sentence:
    start: float
    end: float
    text: str


def sentences(words: Sequence[Word]) -> list[Sentence]:
    """The sentences of words in time order."""
    groups: list[list[Word]] = []
    for word in words:
        if not groups or ends_sentence(groups[-1][-1].text, word.start - groups[-1][-1].end):
            groups.append([])
        groups[-1].append(word)
    return [Sentence(group[0].start, group[-1].end, " ".join(w.text.strip() for w in group)) for group in groups]


@dataclass(frozen=True)
class Stretch:
    """Sentences `first` to `last` (positions in the list of sentences), both included."""

    first: int
    last: int

    def start(self, found: Sequence[Sentence]) -> float:
        return found[self.first].start

    def end(self, found: Sequence[Sentence]) -> float:
        return found[self.last].end

    def text(self, found: Sequence[Sentence]) -> str:
        return " ".join(sentence.text for sentence in found[self.first:self.last + 1])


def length_bounds(found: Sequence[Sentence], shortest: float, longest: float) -> tuple[float, float]:
    """The lengths a stretch may have: `shortest` to `longest`, or up to the whole when that is shorter."""
    whole = found[-1].end - found[0].start
    return (min(shortest, whole), min(longest, whole)) if whole < shortest else (shortest, longest)


def fitted(found: Sequence[Sentence], start: float, end: float, shortest: float, longest: float) -> Stretch | None:
    """The stretch of whole sentences nearest to `start`-`end`: from the sentence whose start is nearest
    `start` to the one whose end is nearest `end`, then sentences added after it (before it at the end
    of the transcript) while it is too short and taken off its end while it is too long. None when no
    stretch of an allowed length is near: a single sentence longer than allowed, or an end before the start."""
    first = min(range(len(found)), key=lambda i: abs(found[i].start - start))
    last = min(range(len(found)), key=lambda i: abs(found[i].end - end))
    if last < first:
        return None
    while _length(found, first, last) < shortest and (last + 1 < len(found) or first > 0):
        if last + 1 < len(found):
            last += 1
        else:
            first -= 1
    while _length(found, first, last) > longest and last > first:
        last -= 1
    return Stretch(first, last) if shortest <= _length(found, first, last) <= longest else None


def passages(found: Sequence[Sentence], shortest: float, longest: float) -> list[Stretch]:
    """The sentences in consecutive stretches of `shortest` to `longest` seconds, each cut where the
    longest pause it may end at follows, since a long pause most often parts one thought from the next.
    A sentence longer than `longest` by itself belongs to no stretch."""
    stretches, first = [], 0
    while first < len(found):
        allowed = [last for last in range(first, len(found)) if shortest <= _length(found, first, last) <= longest]
        if allowed:
            last = max(allowed, key=lambda last: _pause_after(found, last))
            stretches.append(Stretch(first, last))
            first = last + 1
        else:
            first += 1
    return stretches


def _length(found: Sequence[Sentence], first: int, last: int) -> float:
    return found[last].end - found[first].start


def _pause_after(found: Sequence[Sentence], last: int) -> float:
    return found[last + 1].start - found[last].end if last + 1 < len(found) else float("inf")
