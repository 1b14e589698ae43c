"""Re-transcribing a stretch, and whole transcriptions as jobs, through the service with the real recogniser."""

import subprocess

import pytest

from generated_media import speech_with_pauses
from service_http import get, post, running_service
from test_support.waiting import wait_for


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
    ({"file_path": "/nonexistent.wav", "start": True, "end": 1}, 422, "start:"),
])
def test_bad_segment_requests_get_a_clear_detail(service_url, body, status, words):
    answer = post(service_url, "/transcribe/segment", body)
    assert answer.status == status
    assert words in answer.json()["detail"]


def test_a_span_that_ends_before_it_starts_is_refused(service_url, two_phrases):
    answer = post(service_url, "/transcribe/segment", {"file_path": str(two_phrases[0]), "start": 3, "end": 2})
    assert answer.status == 422
    assert answer.json()["detail"] == "end (2.0) must be after start (3.0)"


def follow(service_url, job_id, until, after=0):
    """Polls a job until `until` holds for its report; gives every report seen."""
    reports = []

    def reached() -> bool:
        reports.append(get(service_url, f"/transcribe/jobs/{job_id}?after={after}").json())
        return until(reports[-1])

    wait_for(reached, timeout=600, what=lambda: f"the job to get there; it last reported {reports[-1]}")
    return reports


@pytest.fixture
def half_minute(tmp_path):
    """Just over one decoding piece of speech, so that a job reports progress before it ends; made anew
    for each test, since a finished run of the same file would be answered from its checkpoints."""
    phrases = ["Welcome back to the show", "Today we talk about editing by text", "It is faster than you think",
               "Let us look at an example", "That is the whole idea"] * 3
    return speech_with_pauses(tmp_path / "talk.wav", phrases, [0.8] * 14)[0]


def test_a_job_reports_moving_progress_and_words_and_ends_at_100(service_url, half_minute):
    started = post(service_url, "/transcribe/jobs", {"file_path": str(half_minute), "model": "base"})
    assert started.status == 200, started.body
    reports = follow(service_url, started.json()["id"], lambda r: r["stage"] in ("done", "failed"))
    last = reports[-1]
    assert last["stage"] == "done", last["error"]
    moving = [r["progress"] for r in reports if r["stage"] == "transcribing"]
    assert moving == sorted(moving) and last["progress"] == 100 and last["remaining"] == 0
    # The first of the two pieces is reported on its own, with the time the second one should take.
    halfway = [r for r in reports if 0 < r["progress"] < 100]
    assert halfway and halfway[0]["remaining"] > 0 and 0 < halfway[0]["word_count"] < last["word_count"]
    assert [r["stage"] for r in reports][0] in ("loading", "transcribing")
    assert last["word_count"] == len(last["result"]["words"]) and last["words"] == last["result"]["words"]
    assert "example" in " ".join(w["word"].lower() for w in last["result"]["words"])


def job_processes(media) -> list[str]:
    """The transcription processes working on `media`."""
    return subprocess.run(["pgrep", "-f", str(media)], capture_output=True, text=True).stdout.split()


def test_cancel_ends_a_running_job_and_its_process(service_url, half_minute):
    job = post(service_url, "/transcribe/jobs", {"file_path": str(half_minute), "model": "base"}).json()["id"]
    seen = follow(service_url, job, lambda r: r["stage"] not in ("loading", "downloading"))[-1]
    assert seen["stage"] == "transcribing", seen
    assert job_processes(half_minute), "the job's process is not running"
    answer = post(service_url, f"/transcribe/jobs/{job}/cancel", {})
    assert answer.json() == {"stage": "cancelled"}
    # The cancel answers once the process has ended, not merely been asked to.
    assert job_processes(half_minute) == []
    report = get(service_url, f"/transcribe/jobs/{job}").json()
    assert (report["stage"], report["result"]) == ("cancelled", None)


@pytest.mark.parametrize(("path", "body", "status", "words"), [
    ("/transcribe/jobs", {"file_path": "/nonexistent.wav", "model": "base"}, 404, "No such media file"),
    ("/transcribe/jobs", {"file_path": "{media}", "model": "huge"}, 422, 'Unknown speech recognition model "huge"'),
    ("/transcribe/jobs/999/cancel", {}, 404, "No transcription job 999"),
])
def test_bad_job_requests_get_a_clear_detail(service_url, half_minute, path, body, status, words):
    answer = post(service_url, path, {k: v.format(media=half_minute) for k, v in body.items()})
    assert answer.status == status and words in answer.json()["detail"]


def test_a_service_that_stops_stops_its_jobs(half_minute):
    with running_service({}) as (url, _):
        post(url, "/transcribe/jobs", {"file_path": str(half_minute), "model": "base"})
        assert job_processes(half_minute), "the job's process is not running"
    # The service ends its jobs' processes before it exits itself.
    assert job_processes(half_minute) == [], "the job's process outlived the service"
