"""Recognised pieces made into editor words, edges placed on the sound, and what goes wrong where windows meet."""

import numpy as np
import pytest

from engine.speech import windows
from engine.speech.editor_words import editor_words
from engine.speech.envelope import FRAME, levels
from engine.speech.transcript import Word, segmented
from engine.speech.window_joins import inserted, untranscribed, without_twins
from engine.speech.word_edges import refined

RATE = 16000


def pieces(*items: tuple[str, float, float]) -> list[Word]:
    return [Word(text, start, end, 0.9) for text, start, end in items]


@pytest.mark.parametrize(("recognised", "expected"), [
    ([(" cold", 1.0, 1.3), ("-hearted", 1.3, 1.8)], [("cold-hearted", 1.0, 1.8)]),
    ([(" ill", 1.0, 1.2), (" -disposed.", 1.2, 1.9)], [("ill-disposed.", 1.0, 1.9)]),
    ([(" don", 0.0, 0.2), ("'t", 0.2, 0.3), (" go", 0.4, 0.6)], [("don't", 0.0, 0.3), ("go", 0.4, 0.6)]),
    ([(" rock", 0.0, 0.3), (" 'n'", 0.3, 0.4), (" roll", 0.4, 0.7)], [("rock'n'", 0.0, 0.4), ("roll", 0.4, 0.7)]),
    ([(" well", 0.0, 0.3), (" ...", 0.3, 0.5), (" so", 0.6, 0.8)], [("well...", 0.0, 0.5), ("so", 0.6, 0.8)]),
    ([(' "', 0.0, 0.1), (" Hello", 0.1, 0.4), (' ,"', 0.4, 0.45)], [('"Hello,"', 0.0, 0.45)]),
    ([(" up", 0.0, 0.2), ("-", 0.2, 0.25), (" to", 0.3, 0.4), ("-date", 0.4, 0.6)], [("up-to-date", 0.0, 0.6)]),
    ([(" ", 0.0, 0.1), (" one", 0.1, 0.3), (" two", 0.4, 0.6)], [("one", 0.1, 0.3), ("two", 0.4, 0.6)]),
], ids=["hyphen", "spaced hyphen", "apostrophe", "apostrophe word", "trailing dots", "quotes", "chain", "blank"])
def test_pieces_become_the_words_people_read(recognised, expected):
    words = editor_words(pieces(*recognised))
    assert [(w.word, w.start, w.end) for w in words] == expected


def test_a_joined_word_is_as_sure_as_its_least_sure_piece():
    [word] = editor_words([Word(" cold", 0, 1, 0.9), Word("-hearted", 1, 2, 0.3)])
    assert word.confidence == 0.3


def speech_like(spans: list[tuple[float, float]], length: float, noise: float = 1e-4) -> np.ndarray:
    """Tone bursts (sound) at the spans, low noise elsewhere."""
    t = np.arange(int(length * RATE)) / RATE
    audio = np.random.default_rng(1).normal(0, noise, len(t))
    for a, b in spans:
        inside = (t >= a) & (t < b)
        audio[inside] += 0.3 * np.sin(2 * np.pi * 220 * t[inside])
    return audio.astype(np.float32)


@pytest.mark.parametrize(("recognised", "expected"), [
    # Starts early in the pause, ends early in the sound: both go onto the sound.
    ([("one", 0.35, 0.8), ("two", 1.1, 1.55)], [(0.5, 0.9), (1.2, 1.7)]),
    # Late start and late end.
    ([("one", 0.6, 1.05), ("two", 1.3, 1.8)], [(0.5, 0.9), (1.2, 1.7)]),
    # Two words touching in the recogniser's times are parted at the pause between them.
    ([("one", 0.45, 1.0), ("two", 1.0, 1.65)], [(0.5, 0.9), (1.2, 1.7)]),
], ids=["early", "late", "touching"])
def test_edges_go_to_the_pauses_around_the_sound(recognised, expected):
    audio = speech_like([(0.5, 0.9), (1.2, 1.7)], 2.5)
    words = refined(pieces(*recognised), levels(audio, RATE), 0.0)
    assert [(w.start, w.end) for w in words] == [pytest.approx(e, abs=FRAME) for e in expected]


def test_words_in_continuous_sound_keep_their_boundary_and_no_longer_overlap():
    audio = speech_like([(0.5, 2.0)], 2.5)
    words = refined(pieces(("one", 0.5, 1.3), ("two", 1.1, 2.0)), levels(audio, RATE), 0.0)
    assert words[0].end == words[1].start == pytest.approx(1.2)


def test_a_word_never_starts_in_silence_even_far_from_its_sound():
    audio = speech_like([(1.5, 1.9)], 2.5, noise=0.0)
    [word] = refined(pieces(("late", 0.2, 1.9)), levels(audio, RATE), 0.0)
    assert word.start == pytest.approx(1.5, abs=FRAME)


def test_sound_under_no_word_is_found_for_recognising_again():
    audio = speech_like([(0.5, 0.9), (1.2, 1.7), (2.0, 2.1)], 2.5)
    words = pieces(("one", 10.5, 10.9))
    spans = untranscribed(words, levels(audio, RATE), 10.0)
    # The second word is speech left out; the 0.1 s blip is too short to be a word.
    assert spans == [(pytest.approx(11.05), pytest.approx(11.85))]


def test_words_found_again_fill_gaps_only():
    words = pieces(("one", 0.5, 0.9), ("three", 2.0, 2.4))
    found = [Word("two", 1.2, 1.7, 0.8), Word("one", 0.5, 0.9, 0.9), Word("maybe", 1.8, 1.9, 0.2)]
    assert [w.word for w in inserted(words, found, [(1.0, 1.95)])] == ["one", "two", "three"]


@pytest.mark.parametrize(("words", "kept"), [
    ([Word("the", 1.0, 1.2, 0.9), Word("the", 1.1, 1.3, 0.27)], [0.9]),
    ([Word("the", 1.0, 1.2, 0.27), Word("The,", 1.15, 1.3, 0.9)], [0.9]),
    # A real repetition ("the the") does not overlap in time and stays.
    ([Word("the", 1.0, 1.2, 0.9), Word("the", 1.3, 1.5, 0.8)], [0.9, 0.8]),
], ids=["later copy", "earlier copy", "spoken twice"])
def test_a_word_recognised_twice_over_the_same_time_is_kept_once(words, kept):
    assert [w.confidence for w in without_twins(words)] == kept


def test_segments_end_at_sentences_followed_by_a_pause():
    words = pieces(("Mr.", 0.0, 0.3), ("Smith", 0.35, 0.7), ("left.", 0.75, 1.0), ("Then", 1.5, 1.7), ("we", 1.7, 1.8),
                   ("ate", 4.0, 4.2))
    assert [s.text for s in segmented(words)] == ["Mr. Smith left.", "Then we", "ate"]


def test_a_last_word_whose_sound_runs_to_the_end_of_the_audio_ends_there():
    audio = speech_like([(0.5, 2.5)], 2.5)
    [word] = refined(pieces(("end", 0.4, 2.2)), levels(audio, RATE), 0.0)
    assert (word.start, word.end) == (pytest.approx(0.5, abs=FRAME), pytest.approx(2.5, abs=FRAME))


def test_a_word_stretched_over_a_long_pause_ends_before_it():
    # The recogniser took in a breath half a second after the word.
    audio = speech_like([(0.5, 0.9), (1.4, 1.55)], 2.5)
    [word] = refined(pieces(("was.", 0.45, 1.6)), levels(audio, RATE), 0.0)
    assert (word.start, word.end) == (pytest.approx(0.5, abs=FRAME), pytest.approx(0.9, abs=FRAME))


def test_short_clips_share_windows_and_each_gets_back_the_words_in_it():
    second = round(RATE)
    clips = [np.ones(second, dtype=np.float32), np.ones(2 * second, dtype=np.float32), np.ones(27 * second, dtype=np.float32)]
    shared, places = windows.shared(clips, RATE)
    # Each clip is followed by a second of silence; the third does not fit beside the first two.
    assert [len(w) / RATE for w in shared] == [5.0, 28.0]
    assert [(p.window, p.start, p.length) for p in places] == [(0, 0.0, 1.0), (0, 2.0, 2.0), (1, 0.0, 27.0)]
    assert not shared[0][second: 2 * second].any()
    found = [pieces((" one", 0.1, 0.5), (" noise", 1.2, 1.7), (" two", 1.9, 2.6), (" three", 3.5, 4.3)), pieces((" long", 26.5, 27.2))]
    again = windows.given_back(found, places)
    # A word goes to the clip its middle is in, cut to the clip; one in the silence goes nowhere.
    assert [[(w.word, w.start, w.end) for w in words] for words in again] == [
        [(" one", 0.1, 0.5)], [(" two", 0.0, 0.6), (" three", 1.5, 2.0)], [(" long", 26.5, 27.0)]]
