"""Forced alignment of known words to an acoustic model's character probabilities (CTC).

Given, for every frame, the log-probability of each character of the model's vocabulary (and of the
blank that fills the frames between characters), the most likely path through the words' characters in
their order says in which frames each word is spoken. The words are joined by the model's word
separator, as it was trained to hear them. A word with a character outside the vocabulary (a number
written as figures, a symbol, another script) cannot be spelled for the model: it becomes a wildcard
that takes whatever frames lie between its neighbours, and is answered as not placed.
"""

import re
import unicodedata
from collections.abc import Mapping, Sequence
from dataclasses import dataclass

import numpy

_NEVER = -1e30
_WILDCARD = -1
_JOINERS = re.compile(r"[-‐‑–—/]+")
_QUOTES = {"’": "'", "‘": "'", "ʼ": "'"}


@dataclass(frozen=True)
class Vocabulary:
    ids: Mapping[str, int]
    """Each character the model spells with, by its index in the model's output."""
    blank: int
    separator: int
    """The token the model puts between words."""

    @staticmethod
    def from_tokens(tokens: Mapping[str, int], blank: str = "<pad>", separator: str = "|") -> "Vocabulary":
        return Vocabulary({t: i for t, i in tokens.items() if len(t) == 1 and t != separator}, tokens[blank], tokens[separator])


def spelling(word: str, vocabulary: Vocabulary) -> tuple[tuple[int, ...], ...] | None:
    """The word's parts as the model spells them: one part per piece of a joined word ("cold-hearted"),
    punctuation around them left out; None when some character cannot be spelled."""
    text = "".join(_QUOTES.get(c, c) for c in unicodedata.normalize("NFKC", word)).upper()
    parts = []
    for piece in _JOINERS.split(text):
        # Punctuation around and inside a word ("well," "(so)" "U.S.") is not spoken.
        kept = "".join(c for c in piece if c.isalnum() or c in vocabulary.ids).strip("'")
        if not kept:
            continue
        if any(c not in vocabulary.ids for c in kept):
            return None
        parts.append(tuple(vocabulary.ids[c] for c in kept))
    return tuple(parts) or None


@dataclass(frozen=True)
class Placed:
    """Where one word lies, in frames of the model's output."""

    first: int
    """The frame where its first character is heard."""
    after: int
    """The frame after its last character's last frame."""
    start: float
    """Where the word before gives way to this one, in frames; `first` for the first word and after a word it cannot spell."""
    end: float
    """Where this word gives way to the next, in frames; `after` for the last word and before a word it cannot spell."""


ONSET_SHARE = 0.9
"""How far from the last character heard of one word to the first of the next the next word's sound begins, less `ONSET_LAG`."""
ONSET_LAG = 2.0
"""Frames: the model hears a character some way into its sound, and later the longer the blanks before it."""
_VOWELS = frozenset("AEIOU")
_OBSTRUENTS = frozenset("BCDFHKPSTXZ")
"""Letters that end a word on a stop or a hiss ("th", "sh" and "ch" end in H); G is left out, as most words
that end in it end on the hum of "ng"."""


def _boundary(after: int, separator: int, first: int, gliding: bool) -> float:
    """Where a word whose last character ends at frame `after` gives way to the next, whose first character
    is heard at `first`, with the separator between them first heard at `separator`; measured on speech
    whose word edges are known. A vowel that glides out of a voiced ending before it ("morning everyone")
    has no edge in the sound: its letter is heard as late as the vowel's height, and the separator tells
    where the two meet."""
    if gliding:
        return separator
    return after + ONSET_SHARE * (first - after) - ONSET_LAG


def align(log_probs: numpy.ndarray, words: Sequence[str], vocabulary: Vocabulary,
          heard: Sequence[tuple[float, float]] | None = None) -> list[Placed | None]:
    """Where each word lies in the frames of `log_probs` (frames by vocabulary), or None for a word that
    cannot be spelled or when the frames are too few to hold the words.

    `heard` are the frames (first, after) where the recogniser heard each word: a word the model cannot
    spell takes any sound, so the characters before it must end by where it was heard to start, and
    those after it start once it was heard to end."""
    spelled = [spelling(w, vocabulary) for w in words]
    tokens: list[int] = []
    # For each token the word it spells; for a separator between two words, minus one less the later word's index.
    owner: list[int] = []
    for index, parts in enumerate(spelled):
        if index:
            tokens.append(vocabulary.separator)
            owner.append(-1 - index)
        for number, part in enumerate(parts or ((_WILDCARD,),)):
            if number:
                tokens.append(vocabulary.separator)
                owner.append(index)
            tokens.extend(part)
            owner.extend([index] * len(part))
    bounds = _bounds(spelled, owner, heard, len(log_probs))
    path = _best_path(log_probs, tokens, vocabulary.blank, bounds) if tokens else None
    if path is None:
        return [None] * len(words)
    firsts: dict[int, int] = {}
    afters: dict[int, int] = {}
    separators: dict[int, int] = {}
    for frame, position in enumerate(path):
        if position >= 0 and owner[position] >= 0:
            firsts.setdefault(owner[position], frame)
            afters[owner[position]] = frame + 1
        elif position >= 0:
            separators.setdefault(-1 - owner[position], frame)
    vowels, obstruents = ({vocabulary.ids[c] for c in letters if c in vocabulary.ids} for letters in (_VOWELS, _OBSTRUENTS))
    # Where each word meets the one before, when the model spells both; next to a word it cannot spell,
    # that word may take any of the frames between them.
    meets = {index: _boundary(afters[index - 1], separators[index], firsts[index],
                              spelled[index][0][0] in vowels and spelled[index - 1][-1][-1] not in obstruents)
             for index in range(1, len(spelled)) if spelled[index] and spelled[index - 1]}
    return [Placed(firsts[index], afters[index], meets.get(index, firsts[index]), meets.get(index + 1, afters[index]))
            if parts else None for index, parts in enumerate(spelled)]


def _bounds(spelled: Sequence, owner: Sequence[int], heard: Sequence[tuple[float, float]] | None,
            frames: int) -> tuple[numpy.ndarray, numpy.ndarray]:
    """The earliest and the latest frame of each token, as the words that cannot be spelled allow."""
    earliest, latest = numpy.zeros(len(owner), dtype=numpy.int64), numpy.full(len(owner), frames, dtype=numpy.int64)
    if heard is None:
        return earliest, latest
    word_of = numpy.array([o if o >= 0 else -1 - o for o in owner])
    for index, parts in enumerate(spelled):
        if parts is None:
            first, after = heard[index]
            latest[word_of < index] = numpy.minimum(latest[word_of < index], int(first))
            earliest[word_of > index] = numpy.maximum(earliest[word_of > index], int(after))
    return earliest, latest


def _best_path(log_probs: numpy.ndarray, tokens: Sequence[int], blank: int,
               bounds: tuple[numpy.ndarray, numpy.ndarray]) -> list[int] | None:
    """For each frame, the index into `tokens` it is spoken in, or -1 for a blank: the Viterbi path of
    the tokens with blanks allowed between, before and after them; None when no path fits the frames."""
    frames = len(log_probs)
    # States alternate blank, token, blank, ..., blank.
    states = 2 * len(tokens) + 1
    emitted = numpy.full(states, blank)
    emitted[1::2] = tokens
    wildcard = emitted == _WILDCARD
    columns = numpy.where(wildcard, 0, emitted)
    # A token may follow the one before it straight away, without a blank, unless the two are the same.
    skip = numpy.zeros(states, dtype=bool)
    skip[3::2] = (emitted[3::2] != emitted[1:-2:2]) | wildcard[3::2] | wildcard[1:-2:2]
    best_any = log_probs.max(axis=1)
    earliest, latest = numpy.full(states, 0), numpy.full(states, frames)
    earliest[1::2], latest[1::2] = bounds
    score = numpy.full(states, _NEVER)
    back = numpy.zeros((frames, states), dtype=numpy.int8)
    for frame in range(frames):
        emission = numpy.where(wildcard, best_any[frame], log_probs[frame, columns])
        emission[(frame < earliest) | (frame > latest)] = _NEVER
        if frame == 0:
            score[:2] = emission[:2]
            continue
        stay, step = score, numpy.concatenate(([_NEVER], score[:-1]))
        jump = numpy.where(skip, numpy.concatenate(([_NEVER, _NEVER], score[:-2])), _NEVER)
        choices = numpy.stack((stay, step, jump))
        chosen = numpy.argmax(choices, axis=0)
        back[frame] = chosen
        score = choices[chosen, numpy.arange(states)] + emission
    if max(score[-1], score[-2]) <= _NEVER / 2:
        return None
    state = states - 1 if score[-1] >= score[-2] else states - 2
    path = [0] * frames
    for frame in range(frames - 1, -1, -1):
        path[frame] = (state - 1) // 2 if state % 2 else -1
        state -= int(back[frame, state])
    return path
