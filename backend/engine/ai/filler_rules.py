"""Filler words found by rule, with no language model: hesitations, immediate repetitions and the user's own words.

Works on the transcript's words as recognised, punctuation and case included ("Um,", "uh..."), and
answers the same entries as the model's detection, so either can feed the same list.
"""

import re
from collections.abc import Sequence

from engine.ai.fillers import Filler

HESITATION = "hesitation"
REPETITION = "repeated word"
POSSIBLE_REPETITION = "possible repetition"
CUSTOM = "custom filler word"

# um, umm, uh, uhh, uhm, er, erm, hm, hmm, mm, mmm, and their longer spellings. "ah", "oh" and "mm-hmm"
# carry meaning (surprise, agreement) and are left to the speaker.
_HESITATION = re.compile(r"u+m+|u+h+m*|e+r+m*|h+m+|m{2,}")
# Doubled on purpose in good grammar ("I know that that works", "we had had enough").
_GRAMMATICAL_DOUBLES = frozenset({"that", "had"})
# Said twice on purpose as often as by stumbling: for emphasis ("very very", "no no"), or as what was
# meant ("bye bye", "so so"). Numbers too: "five five" is a figure read out, not a restart.
_PLAUSIBLE_DOUBLES = frozenset({
    "very", "really", "so", "no", "yes", "yeah", "bye", "ha", "oh", "now", "come", "go", "wait", "again",
    "more", "far", "long", "many", "much", "little", "over", "please", "well", "okay", "ok", "never",
})
_NUMBER_WORDS = frozenset({
    "zero", "oh", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven",
    "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty",
    "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety", "hundred", "thousand", "million",
})
# A repeated word after the end of a sentence starts a new one ("Done. Done.") rather than stumbling.
_SENTENCE_END = re.compile(r"[.!?…]$")


def bare(word: str) -> str:
    """The word without surrounding punctuation, case folded: "Um," and "um..." are both "um"."""
    return re.sub(r"^[^\w']+|[^\w']+$", "", word.casefold())


def _may_be_meant(text: str) -> bool:
    return text in _PLAUSIBLE_DOUBLES or text in _NUMBER_WORDS or text.replace(",", "").replace(".", "").isdigit()


def _phrases(custom: str) -> list[list[str]]:
    """The comma-separated custom words, each as its bare tokens; "you know" is two."""
    phrases = ([bare(token) for token in phrase.split()] for phrase in custom.split(","))
    return [[token for token in phrase if token] for phrase in phrases if any(phrase)]


def detect(words: Sequence[tuple[int, str]], custom: str = "") -> list[Filler]:
    """Fillers among `words` (index, text), in transcript order, at most one entry per index.

    Of an immediate repetition the earlier copies are the fillers: the speaker restarts with the last.
    A repetition that may have been meant (a number, "very very") is only a possible filler.
    """
    texts = [bare(text) for _, text in words]
    found: dict[int, Filler] = {}

    def mark(position: int, reason: str, possible: bool = False) -> None:
        index, text = words[position]
        found.setdefault(index, Filler(index, text, reason, possible))

    for position, text in enumerate(texts):
        if _HESITATION.fullmatch(text):
            mark(position, HESITATION)
        following = texts[position + 1] if position + 1 < len(texts) else ""
        if (text and text == following and text not in _GRAMMATICAL_DOUBLES
                and not _SENTENCE_END.search(words[position][1].strip())):
            if _may_be_meant(text):
                mark(position, POSSIBLE_REPETITION, possible=True)
            else:
                mark(position, REPETITION)
    for phrase in _phrases(custom):
        for first in range(len(texts) - len(phrase) + 1):
            if texts[first:first + len(phrase)] == phrase:
                for position in range(first, first + len(phrase)):
                    mark(position, CUSTOM)
    return sorted(found.values(), key=lambda filler: filler.index)
