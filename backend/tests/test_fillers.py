"""Fillers found by rule: hesitations, immediate repetitions and the user's own words, over transcripts as recognised."""

import pytest

from engine.ai.filler_rules import CUSTOM, HESITATION, POSSIBLE_REPETITION, REPETITION, detect


def _found(text: str, custom: str = "") -> list[tuple[int, str, str]]:
    words = list(enumerate(text.split()))
    found = detect(words, custom)
    assert all(f.possible == (f.reason == POSSIBLE_REPETITION) for f in found)
    return [(f.index, f.word, f.reason) for f in found]


@pytest.mark.parametrize(("text", "expected"), [
    ("So um, I think", [(1, "um,", HESITATION)]),
    ("Um. Uhh... erm hmm Mm, HMM! uhm umm Er", [(i, w, HESITATION) for i, w in
                                              enumerate("Um. Uhh... erm hmm Mm, HMM! uhm umm Er".split())]),
    # Words that only look like hesitations, and sounds that mean something, stay.
    ("umbrella human hum mum me ah oh mm-hmm uh-huh m", []),
    ("I I think the the plan works", [(0, "I", REPETITION), (3, "the", REPETITION)]),
    # Of a longer stumble every copy but the last goes; punctuation and case do not hide it.
    ("We, we, We went", [(0, "We,", REPETITION), (1, "we,", REPETITION)]),
    # Doubles that grammar wants, and a word that ends one sentence and starts the next.
    ("I know that that works and we had had enough", []),
    ("It is done. Done is good", []),
    ("Um um okay", [(0, "Um", HESITATION), (1, "um", HESITATION)]),
    # Repeats that may well be meant are listed, not cut: a number read out, emphasis, a fixed phrase.
    ("call five five five 0 1 and 42 42", [(1, "five", POSSIBLE_REPETITION), (2, "five", POSSIBLE_REPETITION),
                                           (7, "42", POSSIBLE_REPETITION)]),
    ("it was very very good, no no, bye bye", [(2, "very", POSSIBLE_REPETITION), (5, "no", POSSIBLE_REPETITION),
                                               (7, "bye", POSSIBLE_REPETITION)]),
    ("", []),
])
def test_hesitations_and_repetitions(text, expected):
    assert _found(text) == expected


@pytest.mark.parametrize(("text", "custom", "expected"), [
    ("Okay, so you know, it works. You know?", "okay, you know",
     [(0, "Okay,", CUSTOM), (2, "you", CUSTOM), (3, "know,", CUSTOM), (6, "You", CUSTOM), (7, "know?", CUSTOM)]),
    # A phrase matches only whole and in order; blank entries and stray commas match nothing.
    ("you see I know you", "you know, , ,", []),
    ("Basically um basically", " Basically ", [(0, "Basically", CUSTOM), (1, "um", HESITATION), (2, "basically", CUSTOM)]),
])
def test_custom_words_and_phrases(text, custom, expected):
    assert _found(text, custom) == expected


def test_indices_are_the_callers_own():
    # The tab sends the store's global word indices; a partial list keeps them.
    assert [(f.index, f.reason) for f in detect([(40, "uh"), (41, "the"), (42, "the"), (43, "end")])] == [
        (40, HESITATION), (41, REPETITION)]
