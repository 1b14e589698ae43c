"""One edit of a media file as its outputs see it: the cuts, the time they keep and the words they delete.

Every time comes from `kept_spans` (the media less the union of the cuts), so an export, its
captions and its transcript agree with what the editor plays.
"""

from collections.abc import Mapping, Sequence
from dataclasses import dataclass
from typing import Any

from engine.edit.silence_trim import MIN_CUT_SECONDS
from engine.edit.spans import Span, kept_spans, merged
from engine.edit.timeline import pieces
from engine.export.captions import Cue, build_cues, on_output
from engine.export.transcript_text import write_text

Word = Mapping[str, Any]


@dataclass(frozen=True)
class Edit:
    duration: float
    """Length of the media in seconds."""
    cuts: tuple[Span, ...] = ()

    @property
    def kept(self) -> tuple[Span, ...]:
        return kept_spans(self.cuts, self.duration)

    def deleted(self, words: Sequence[Word]) -> list[int]:
        """Indices of the words lying wholly inside a cut."""
        cuts = merged(self.cuts, self.duration)
        return [i for i, w in enumerate(words) if any(c.start <= w["start"] and w["end"] <= c.end for c in cuts)]

    def kept_text(self, words: Sequence[Word]) -> str:
        """The kept words as the editor's plain transcript export writes them, a paragraph per speaker's turn."""
        return write_text(words, self.deleted(words), speakers=True)

    def output_cues(self, words: Sequence[Word]) -> list[Cue]:
        """Caption cues of the kept words, timed to the edited output; cues left empty by a joint are dropped."""
        return on_output(build_cues(list(words), self.deleted(words)), pieces(self.kept, (), self.duration))


def word_cuts(words: Sequence[Word], indices: Sequence[int]) -> list[Span]:
    """A cut over each named word, from its start to its end, skipping words too short for a cut."""
    spans = (Span(float(words[i]["start"]), float(words[i]["end"])) for i in indices)
    return [span for span in spans if span.end - span.start >= MIN_CUT_SECONDS - 1e-9]
