"""Clip suggestions by the small local model, which cannot weigh a whole transcript at once: the
transcript is cut into passages of whole sentences, the model weighs each passage on its own, and
the most engaging ones get a title.

The weighing is read from the model's probabilities for answering yes or no, not from a score it
writes: small models write the same score for every passage, while their probabilities tell the
passages apart (the language model benchmark measures how well).
"""

import math
from collections.abc import Sequence

from engine.ai.answers import MalformedAnswer
from engine.ai.clips import LONGEST, MOST, SHORTEST, Clip
from engine.ai.local_model import LocalModel
from engine.ai.sentences import Word, length_bounds, passages, sentences
from engine.ai.titles import titled
from engine.base.errors import EngineError

SYSTEM_PROMPT = "You judge passages of spoken recordings as short social media clips."
QUESTION = "Would this passage make an engaging short social media clip on its own, with a hook and a satisfying end? Answer Yes or No."
PASSAGES_PER_CLIP = 5
"""One suggestion for each five passages (about three for ten minutes), up to the most there may be."""


def suggest(words: Sequence[Word], model: LocalModel) -> list[Clip]:
    """Clip suggestions for a non-empty transcript in time order."""
    found = sentences(words)
    candidates = passages(found, *length_bounds(found, SHORTEST, LONGEST))
    if not candidates:
        raise EngineError(f"The transcript has no stretch of whole sentences {SHORTEST:.0f} to {LONGEST:.0f} seconds long "
                          "to make a clip of")
    odds = model.yes_odds(SYSTEM_PROMPT, [f"Passage: {passage.text(found)}\n\n{QUESTION}" for passage in candidates])
    ranked = sorted(range(len(candidates)), key=lambda i: -odds[i])
    count = min(MOST, math.ceil(len(candidates) / PASSAGES_PER_CLIP))
    clips: list[Clip] = []
    unusable: MalformedAnswer | None = None
    for place, i in enumerate(ranked, 1):
        if len(clips) == count:
            break
        passage = candidates[i]
        try:
            title = titled(passage.text(found), "a short social media clip", model.answer)
        except MalformedAnswer as failure:
            # A passage the model cannot title (it copies out a list it holds, say) gives way to the next one.
            unusable = failure
            continue
        # The small model's own reasons repeat the question or invent; its ranking is what it can tell.
        reason = f"The local model's {_ordinal(place)} choice of the {len(candidates)} passages of whole sentences"
        clips.append(Clip(title, passage.start(found), passage.end(found), reason))
    if not clips and unusable:
        raise unusable
    return sorted(clips, key=lambda clip: clip.start)


def _ordinal(place: int) -> str:
    return {1: "first", 2: "second", 3: "third", 4: "fourth", 5: "fifth"}.get(place, f"{place}th")
