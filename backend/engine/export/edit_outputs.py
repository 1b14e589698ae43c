"""One edit of a media file as its outputs see it: the cuts, the time they keep and the words they delete.

Every time comes from `kept_spans` (the media less the union of the cuts), so an export, its
captions and its transcript agree with what the editor plays.
"""

from collections.abc import Mapping, Sequence
from dataclasses import dataclass
from typing import Any

from engine.edit.silence_trim import MIN_CUT_SECONDS
from engine.edit.spans import Span, kept_spans, merged
from engine.edit.timeline import output_time, pieces
from engine.export.captions import Cue, build_cues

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
        """The kept words joined with single spaces, as the editor's plain transcript export writes them;
        words with speakers are written a line per turn, each led by its speaker's name."""
        deleted = set(self.deleted(words))
        kept = [w for i, w in enumerate(words) if i not in deleted]
        turns: list[tuple[object, list[str]]] = []
        for word in kept:
            if not turns or word.get("speaker") != turns[-1][0]:
                turns.append((word.get("speaker"), []))
            turns[-1][1].append(str(word["word"]))
        return "\n".join((f"{speaker}: " if speaker else "") + " ".join(said) for speaker, said in turns)

    def output_cues(self, words: Sequence[Word]) -> list[Cue]:
        """Caption cues of the kept words, timed to the edited output; cues left empty by a joint are dropped."""
        timeline = pieces(self.kept, (), self.duration)
        cues = (Cue(output_time(c.start, timeline), output_time(c.end, timeline), c.text)
                for c in build_cues(list(words), self.deleted(words)))
        return [cue for cue in cues if cue.end > cue.start]


def word_cuts(words: Sequence[Word], indices: Sequence[int]) -> list[Span]:
    """A cut over each named word, from its start to its end, skipping words too short for a cut."""
    spans = (Span(float(words[i]["start"]), float(words[i]["end"])) for i in indices)
    return [span for span in spans if span.end - span.start >= MIN_CUT_SECONDS - 1e-9]
