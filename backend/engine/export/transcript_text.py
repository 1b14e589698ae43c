"""The edited transcript as plain text: the kept words on one line, or in turns named by speaker."""

from collections.abc import Iterable, Mapping, Sequence
from itertools import groupby
from typing import Any

from engine.export.captions import kept_words


def write_text(words: Sequence[Mapping[str, Any]], deleted_indices: Iterable[int] = (), speakers: bool = False) -> str:
    """The words that are not deleted, joined with single spaces. With `speakers`, and speakers
    named, each turn is a paragraph of its own that starts "Name: "; a turn nobody is named for
    has no name."""
    kept = kept_words(words, deleted_indices)
    if not speakers or all(word.speaker is None for word in kept):
        return " ".join(word.text for word in kept)
    turns = ((speaker, " ".join(word.text for word in turn)) for speaker, turn in groupby(kept, key=lambda word: word.speaker))
    return "\n\n".join(f"{speaker}: {text}" if speaker else text for speaker, text in turns) + "\n"
