"""Chapter titles suggested by a language model, one chapter at a time from the words said in it."""

from collections.abc import Sequence

from engine.ai.answers import Ask
from engine.ai.sentences import Word
from engine.ai.titles import titled


def suggest(words: Sequence[Word], chapters: Sequence[tuple[float, float]], ask: Ask) -> list[str | None]:
    """A title for each chapter (start, end in seconds), from the words that start inside it; None for a
    chapter in which nothing is said."""
    found = []
    for start, end in chapters:
        said = " ".join(word.text.strip() for word in words if start <= word.start < end)
        found.append(titled(said, "a chapter of a spoken recording", ask) if said.strip() else None)
    return found
