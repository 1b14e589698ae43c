"""Re-transcribing a stretch through the service with the real recogniser."""

import pytest

from generated_media import speech_with_pauses
from service_http import post


@pytest.fixture(scope="module")
def two_phrases(tmp_path_factory):
    folder = tmp_path_factory.mktemp("segment")
    return speech_with_pauses(folder / "two.wav", ["Good morning everyone", "The quick brown fox jumps over the lazy dog"], [1.5])


def test_words_of_a_stretch_come_in_source_seconds(service_url, two_phrases):
    path, [(pause_start, pause_end)] = two_phrases
    answer = post(service_url, "/transcribe/segment", {"file_path": str(path), "start": pause_start + 0.5, "end": 30})
    assert answer.status == 200, answer.body
    words = answer.json()["words"]
    text = " ".join(w["word"].strip(".,").lower() for w in words)
    assert "fox" in text and "morning" not in text
    assert pause_start + 0.5 <= words[0]["start"] < pause_end + 0.6
    assert all(w["start"] <= w["end"] for w in words)
    assert set(words[0]) >= {"word", "start", "end", "confidence"}


@pytest.mark.parametrize(("body", "status", "words"), [
    ({"file_path": "/nonexistent.wav", "start": 0, "end": 1}, 404, "No such media file"),
    ({"start": 0, "end": 1}, 422, "file_path: Field required"),
])
def test_bad_segment_requests_get_a_clear_detail(service_url, body, status, words):
    answer = post(service_url, "/transcribe/segment", body)
    assert answer.status == status
    assert words in answer.json()["detail"]


def test_a_span_that_ends_before_it_starts_is_refused(service_url, two_phrases):
    answer = post(service_url, "/transcribe/segment", {"file_path": str(two_phrases[0]), "start": 3, "end": 2})
    assert answer.status == 422
    assert answer.json()["detail"] == "end (2.0) must be after start (3.0)"
