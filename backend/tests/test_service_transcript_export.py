"""The edited transcript as text and subtitles, asked of the running service."""

import pytest

from service_http import post


def word(text, start, end, speaker=None):
    spoken = {"word": text, "start": start, "end": end}
    return spoken if speaker is None else {**spoken, "speaker": speaker}


def even_words(count):
    """Word i runs from i to i + 0.8 s."""
    return [word(f"w{i}", i, i + 0.8) for i in range(count)]


def transcript(service_url, words, keep, fmt="srt", **options):
    body = {"format": fmt, "words": words, "keep_segments": [{"start": s, "end": e} for s, e in keep], **options}
    answer = post(service_url, "/export/transcript", body)
    assert answer.status == 200, answer.body
    return answer.json()["content"]


def test_twenty_words_make_cues_of_eight_eight_and_four(service_url):
    srt = transcript(service_url, even_words(20), [(0, 20)])
    cues = srt.split("\n\n")
    assert [len(cue.splitlines()[2].split()) for cue in cues] == [8, 8, 4]
    assert cues[1].splitlines()[:2] == ["2", "00:00:08,000 --> 00:00:15,800"]
    assert srt.endswith("w19\n") and not srt.endswith("\n\n")


def test_cues_are_timed_where_their_words_play_after_cuts_and_speed(service_url):
    # A cut holds words 3 to 5 whole and the tail of word 2, which stays: the output runs 3.4 s shorter.
    words = even_words(11)
    assert transcript(service_url, words, [(0, 2.5), (5.9, 11)], deleted_indices=[3, 4, 5]) == (
        "1\n00:00:00,000 --> 00:00:07,400\nw0 w1 w2 w6 w7 w8 w9 w10\n")
    # After a 5 s cut and at double speed from 3000 s on.
    late = [word("late", 3725.5, 3727.25)]
    assert transcript(service_url, late, [(0, 10), (15, 4000)], fmt="vtt",
                      speed_ranges=[{"start": 3000, "end": 4000, "speed": 2}]) == (
        "WEBVTT\n\n00:55:57.750 --> 00:55:58.625\nlate\n")


DIALOGUE = [word("Hi", 0, 0.5, "Diane"), word("there.", 0.6, 1, "Diane"), word("Hello.", 2, 2.5, "Sam")]


@pytest.mark.parametrize(
    ("fmt", "speakers", "content"),
    [
        ("txt", True, "Diane: Hi there.\n\nSam: Hello.\n"),
        ("txt", False, "Hi there. Hello."),
        ("srt", True, "1\n00:00:00,000 --> 00:00:01,000\nDiane: Hi there.\n\n2\n00:00:02,000 --> 00:00:02,500\nSam: Hello.\n"),
        ("vtt", True, "WEBVTT\n\n00:00:00.000 --> 00:00:01.000\n<v Diane>Hi there.\n\n00:00:02.000 --> 00:00:02.500\n<v Sam>Hello.\n"),
        ("srt", False, "1\n00:00:00,000 --> 00:00:01,000\nHi there.\n\n2\n00:00:02,000 --> 00:00:02,500\nHello.\n"),
    ],
)
def test_speakers_are_named_when_asked(service_url, fmt, speakers, content):
    assert transcript(service_url, DIALOGUE, [(0, 3)], fmt=fmt, speakers=speakers) == content


def test_every_word_cut_gives_empty_subtitles_and_text(service_url):
    assert transcript(service_url, even_words(2), [(0.9, 2)], deleted_indices=[0, 1]) == ""
    assert transcript(service_url, even_words(2), [(0.9, 2)], fmt="txt", deleted_indices=[0, 1]) == ""


@pytest.mark.parametrize(
    ("change", "detail"),
    [
        ({"format": "ass"}, "format"),
        ({"words": [{"word": "a", "start": 0, "end": 1, "speaker": 3}]}, "speaker"),
        ({"keep_segments": [{"start": 2, "end": 1}]}, "must be after start"),
    ],
)
def test_bad_requests_get_a_clear_detail(service_url, change, detail):
    body = {"format": "srt", "words": even_words(2), "keep_segments": [{"start": 0, "end": 2}], **change}
    answer = post(service_url, "/export/transcript", body)
    assert answer.status == 422
    assert detail in answer.body.decode()
