"""The transcript records the recogniser answers: words with timings and confidences, grouped in segments."""

from collections.abc import Iterable
from dataclasses import dataclass
from typing import Any

# A pause this long starts a new segment even inside a sentence; a sentence ends a segment only when
# a pause follows it, so that "Mr." or "St." in a sentence never splits it.
_SEGMENT_PAUSE = 2.0
_SENTENCE_PAUSE = 0.25
_SENTENCE_ENDS = (".", "?", "!", "…")


@dataclass(frozen=True)
class Word:
    word: str
    """The word as recognised, with its punctuation and without surrounding spaces."""
    start: float
    """Start in seconds from the start of the media."""
    end: float
    """End in seconds from the start of the media."""
    confidence: float
    """The recogniser's probability for the word, 0 to 1."""
    unaligned: bool = False
    """Whether the aligner could not place the word (a number written as figures, a symbol, a language
    it has no model for): its edges are the recogniser's, refined, and less certain than an aligned word's."""

    def as_record(self) -> dict[str, Any]:
        record = {"word": self.word, "start": self.start, "end": self.end, "confidence": self.confidence}
        return {**record, "unaligned": True} if self.unaligned else record

    @staticmethod
    def from_record(record: dict[str, Any]) -> "Word":
        return Word(str(record["word"]), float(record["start"]), float(record["end"]), float(record["confidence"]),
                    record.get("unaligned") is True)


@dataclass(frozen=True)
class Segment:
    id: int
    """Position of the segment in the transcript, from 0."""
    start: float
    end: float
    text: str
    words: tuple[Word, ...]


@dataclass(frozen=True)
class Transcript:
    words: tuple[Word, ...]
    """Every word of every segment, in time order."""
    segments: tuple[Segment, ...]
    language: str
    """The language given, or the one detected in the speech."""

    def as_record(self) -> dict[str, Any]:
        """The transcript as the host reads it, fields in the host's order."""
        return {
            "words": [w.as_record() for w in self.words],
            "segments": [
                {"id": s.id, "start": s.start, "end": s.end, "text": s.text, "words": [w.as_record() for w in s.words]}
                for s in self.segments
            ],
            "language": self.language,
        }


def ends_sentence(word: str, pause: float) -> bool:
    """Whether a sentence ends after `word`, which the next word follows after `pause` seconds."""
    return pause >= _SEGMENT_PAUSE or (word.endswith(_SENTENCE_ENDS) and pause >= _SENTENCE_PAUSE)


def segmented(words: Iterable[Word]) -> tuple[Segment, ...]:
    """Groups words into segments that end with a sentence or at a long pause, never inside a word."""
    groups: list[list[Word]] = []
    for word in words:
        if not groups or ends_sentence(groups[-1][-1].word, word.start - groups[-1][-1].end):
            groups.append([])
        groups[-1].append(word)
    return tuple(
        Segment(index, group[0].start, group[-1].end, " ".join(w.word for w in group), tuple(group))
        for index, group in enumerate(groups)
    )
