"""Titles for passages of a transcript, asked of a language model one passage at a time."""

from engine.ai.answers import Ask, MalformedAnswer, object_with, read_asked

SYSTEM_PROMPT = "You write short, catchy titles for passages of spoken recordings. Answer only with JSON."
LONGEST_TITLE = 15
"""Words at most: a longer "title" is a sentence of the passage copied out."""
PASSAGE_WORDS = 300
"""Words of a passage given: a small local model keeps its attention on a few hundred, and a chapter's
first minutes tell what it is about."""


def _prompt(text: str, what: str) -> str:
    passage = " ".join(text.split()[:PASSAGE_WORDS])
    return (f"Passage: {passage}\n\nWrite a short, catchy title for this passage as {what}. "
            'Answer with a JSON object {"title": "<the title>"}.')


def _read(answer: str) -> str:
    title = object_with(answer, "title")["title"]
    if not isinstance(title, str) or not title.strip(" \"'"):
        raise MalformedAnswer(f'"title" is not a text: {title!r}')
    title = " ".join(title.split()).strip("\"'")
    if len(title.split()) > LONGEST_TITLE:
        raise MalformedAnswer(f"the title has more than {LONGEST_TITLE} words: {title[:100]}")
    return title


def titled(text: str, what: str, ask: Ask) -> str:
    """A title for the passage `text` as `what` it is ("a short social media clip")."""
    return read_asked(ask, SYSTEM_PROMPT, _prompt(text, what), _read, answer_start='{"title": "')
