"""Filler-word detection by a language model, with every answer checked against the transcript."""

import json
import re
from collections.abc import Sequence
from dataclasses import dataclass

from engine.ai.answers import Ask, MalformedAnswer, json_object, number, read_asked

# A small local model keeps its attention on a few hundred numbered words; longer transcripts go in batches.
BATCH_WORDS = 400

SYSTEM_PROMPT = (
    "You find filler words in speech transcripts: hesitations such as um, uh, er, hmm, and words used "
    "only as verbal padding such as like, you know, I mean, so, basically, actually, literally when they "
    "carry no meaning. Never mark words that carry meaning in their sentence. Answer only with JSON."
)


@dataclass(frozen=True)
class Filler:
    index: int
    word: str
    reason: str


def _tokens(text: str) -> list[str]:
    return re.findall(r"[\w']+", text.casefold())


def _names(said: object, word: str) -> bool:
    """Whether the model's text for an entry names the word, also as part of a phrase ("you know")."""
    if not isinstance(said, str) or not _tokens(said):
        return True
    return "".join(_tokens(word)) in _tokens(said)


def prompt(words: Sequence[tuple[int, str]], custom: str) -> str:
    extra = [w.strip() for w in custom.split(",") if w.strip()]
    listing = "\n".join(f"{index}: {word}" for index, word in words)
    also = f"Also count these as filler words: {', '.join(extra)}.\n" if extra else ""
    return (
        f"{also}Here are the numbered words of a transcript, one per line:\n{listing}\n\n"
        'Answer with a JSON object {"fillerWords": [{"index": <number>, "word": "<the word>", '
        '"reason": "<why it is a filler>"}]} listing every filler word; an empty list when there is none.'
    )


def checked(entries: list, words: dict[int, str]) -> list[Filler]:
    """The model's entries that name a word of this batch by its number and its text; others are not trusted."""
    found = []
    for entry in entries:
        if not isinstance(entry, dict):
            raise MalformedAnswer(f"A filler entry is not an object: {json.dumps(entry)[:100]}")
        index = number(entry.get("index"))
        if index is None or index != int(index) or int(index) not in words:
            continue
        word = words[int(index)]
        if not _names(entry.get("word"), word):
            continue
        reason = entry.get("reason")
        found.append(Filler(int(index), word, reason.strip() if isinstance(reason, str) and reason.strip() else "filler word"))
    return found


def detect(words: Sequence[tuple[int, str]], custom: str, ask: Ask) -> list[Filler]:
    """Filler words among `words` (index, text)."""
    found = []
    for first in range(0, len(words), BATCH_WORDS):
        batch = list(words[first:first + BATCH_WORDS])
        found.append(read_asked(ask, SYSTEM_PROMPT, prompt(batch, custom),
                                lambda answer, batch=batch: checked(json_object(answer, "fillerWords"), dict(batch))))
    return merged(*found)


def merged(*found: Sequence[Filler]) -> list[Filler]:
    """One entry per word from several detections, the earlier detection's reason kept, in transcript order."""
    entries: dict[int, Filler] = {}
    for filler in (filler for detection in found for filler in detection):
        entries.setdefault(filler.index, filler)
    return sorted(entries.values(), key=lambda filler: filler.index)
