"""How well speakers were found against the true turns: the diarization error rate and the share of
words given the right speaker, each under the best matching of found names to true speakers."""

import itertools
from collections.abc import Sequence

import numpy as np

_STEP = 0.01


def _frames(spans: Sequence[tuple[float, float, object]], length: float, names: dict) -> np.ndarray:
    found = np.full(int(length / _STEP) + 1, -1)
    for start, end, who in spans:
        found[int(round(start / _STEP)):int(round(end / _STEP))] = names.setdefault(who, len(names))
    return found


def _matchings(found: int, true: int) -> list[dict[int, int]]:
    """Every one-to-one matching of found speakers to true ones (a found one beyond them matches none)."""
    places = list(range(max(found, true)))
    return [{f: t for f, t in enumerate(order[:found]) if t < true} for order in itertools.permutations(places)]


def error_rate(truth: Sequence[tuple[float, float, object]], found: Sequence[tuple[float, float, object]]) -> float:
    """Missed speech, speech found where there is none, and speech given the wrong speaker, over the true speech."""
    length = max([end for _, end, _ in [*truth, *found]], default=0.0)
    true_names, found_names = {}, {}
    true, heard = _frames(truth, length, true_names), _frames(found, length, found_names)
    speech = np.count_nonzero(true >= 0)
    missed, extra = np.count_nonzero((true >= 0) & (heard < 0)), np.count_nonzero((true < 0) & (heard >= 0))
    both = (true >= 0) & (heard >= 0)
    best = max(np.count_nonzero(np.vectorize(lambda f, m=m: m.get(f, -2))(heard[both]) == true[both]) if both.any() else 0
               for m in _matchings(len(found_names), len(true_names)))
    return (missed + extra + np.count_nonzero(both) - best) / max(1, speech)


def words_right(truth: Sequence[tuple[float, float, object]], words: Sequence[dict]) -> float:
    """The share of words whose speaker is the true one at the word's middle, or at the nearest true speech."""
    def true_at(word: dict) -> object:
        middle = (word["start"] + word["end"]) / 2
        return min(truth, key=lambda turn: max(turn[0] - middle, middle - turn[1], 0.0))[2]

    true = [true_at(word) for word in words]
    true_names = {who: n for n, who in enumerate(dict.fromkeys(true))}
    found_names = {who: n for n, who in enumerate(dict.fromkeys(word.get("speaker") for word in words))}
    pairs = [(found_names[word.get("speaker")], true_names[who]) for word, who in zip(words, true, strict=True)]
    best = max(sum(m.get(f) == t for f, t in pairs) for m in _matchings(len(found_names), len(true_names)))
    return best / max(1, len(words))
