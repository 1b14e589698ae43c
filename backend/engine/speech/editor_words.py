"""Recognised pieces joined into the words people read and edit.

The recogniser splits a hyphenated word ("cold" + "-hearted"), may split an apostrophe word
("don" + "'t") and can leave punctuation on its own. Each editor word is one of those whole words:
its text is the pieces' texts run together, its time the union of theirs, and its confidence
that of its least certain piece.
"""

from collections.abc import Sequence

from engine.speech.transcript import Word

_JOINERS = ("-", "'", "’")


def _is_punctuation(text: str) -> bool:
    return not any(character.isalnum() for character in text)


def _continues(previous: str, raw: str) -> bool:
    """Whether the recognised piece `raw` (with its leading space, if any) belongs to the word before it."""
    text = raw.strip()
    return (
        not raw.startswith(" ")
        or text.startswith(_JOINERS)
        or previous.endswith("-")
        or _is_punctuation(text)
    )


def _joined(first: Word, text: str, second: Word) -> Word:
    return Word(first.word + text, min(first.start, second.start), max(first.end, second.end), min(first.confidence, second.confidence))


def editor_words(pieces: Sequence[Word]) -> list[Word]:
    """The pieces of one decoding (words as recognised, leading spaces kept) as editor words, in order."""
    words: list[Word] = []
    leading: Word | None = None
    for piece in pieces:
        text = piece.word.strip()
        if not text:
            continue
        if words and _continues(words[-1].word, piece.word):
            words[-1] = _joined(words[-1], text, piece)
        elif _is_punctuation(text):
            # Punctuation before the first word (an opening quote) waits for that word.
            leading = _joined(leading, text, piece) if leading else Word(text, piece.start, piece.end, piece.confidence)
        else:
            word = Word(text, piece.start, piece.end, piece.confidence)
            words.append(_joined(leading, text, word) if leading else word)
            leading = None
    return words
