"""Re-transcribing a stretch, and whole transcriptions as jobs, through the service with the real recogniser."""

import shutil
import subprocess
from pathlib import Path

import numpy as np
import pytest

from engine.speech.models import CATALOGUE, obtain_model
from generated_media import speech_with_pauses, write_wav
from recorded_speech import DATA
from service_http import get, post, running_service
from spoken_words import spoken
from test_support.recorded_talk import recorded_talk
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
    assert not any(w.get("unaligned") for w in words), "a re-transcribed stretch is aligned to its sound"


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
    """Just over one decoding piece of speech; made anew for each test, since a finished run of the same
    file would be answered from its checkpoints."""
    phrases = ["Welcome back to the show", "Today we talk about editing by text", "It is faster than you think",
               "Let us look at an example", "That is the whole idea"] * 3
    return speech_with_pauses(tmp_path / "talk.wav", phrases, [0.8] * 14)[0]


@pytest.fixture
def talk(tmp_path):
    """Two batches of pieces of read speech, the second long enough to be caught while it runs, so that a
    job reports progress before it ends; a copy of the test's own, of which no earlier run left checkpoints."""
    if not DATA.is_dir():
        pytest.skip("the pocketsphinx-testdata package is not installed")
    return Path(shutil.copyfile(recorded_talk(5), tmp_path / "talk.mp3"))


def test_a_job_reports_moving_progress_and_words_and_ends_at_100(service_url, talk):
    started = post(service_url, "/transcribe/jobs", {"file_path": str(talk), "model": "base"})
    assert started.status == 200, started.body
    reports = follow(service_url, started.json()["id"], lambda r: r["stage"] in ("done", "failed"))
    last = reports[-1]
    assert last["stage"] == "done", last["error"]
    moving = [r["progress"] for r in reports if r["stage"] == "transcribing"]
    assert moving == sorted(moving) and last["progress"] == 100 and last["remaining"] == 0
    # The first batch is reported on its own, with the time the second one should take.
    halfway = [r for r in reports if 0 < r["progress"] < 100]
    assert halfway and halfway[0]["remaining"] > 0 and 0 < halfway[0]["word_count"] < last["word_count"]
    assert [r["stage"] for r in reports][0] in ("loading", "transcribing")
    # The words come as they are recognised; the speakers, heard once every word is in, only with the result.
    unlabelled = [{k: v for k, v in w.items() if k != "speaker"} for w in last["result"]["words"]]
    assert last["word_count"] == len(unlabelled) and last["words"] == unlabelled
    assert "dashwood" in " ".join(w["word"].lower() for w in last["result"]["words"])


def job_processes(media) -> list[str]:
    """The transcription processes working on `media` (with the decoders they start)."""
    return subprocess.run(["pgrep", "-f", str(media)], capture_output=True, text=True).stdout.split()


def workers(media) -> list[str]:
    """The transcription programs working on `media`, without their decoders."""
    return subprocess.run(["pgrep", "-f", f"transcribe.py {media}"], capture_output=True, text=True).stdout.split()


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
    ("/transcribe/checkpoint/discard", {"file_path": "{media}", "model": "huge"}, 422, 'Unknown speech recognition model "huge"'),
    ("/transcribe/checkpoint/discard", {"file_path": "/nonexistent.wav", "model": "base"}, 404, "No such media file"),
])
def test_bad_job_requests_get_a_clear_detail(service_url, half_minute, path, body, status, words):
    answer = post(service_url, path, {k: v.format(media=half_minute) for k, v in body.items()})
    assert answer.status == status and words in answer.json()["detail"]


def test_the_catalogue_names_every_model_the_engine_offers(service_url):
    models = get(service_url, "/transcribe/models").json()["models"]
    assert [m["name"] for m in models] == [m.name for m in CATALOGUE]
    assert next(m for m in models if m["name"] == "distil-small.en") == {
        "name": "distil-small.en", "converted": "Systran/faster-distil-whisper-small.en", "original": "distil-whisper/distil-small.en",
        "size": "~190 MB", "languages": "English", "note": "fast English ★"}


def test_a_model_folder_of_the_users_transcribes_as_a_job(service_url, two_phrases, tmp_path):
    folder = tmp_path / "copied model"
    shutil.copytree(obtain_model("base"), folder)
    job = post(service_url, "/transcribe/jobs", {"file_path": str(two_phrases[0]), "model": str(folder)}).json()["id"]
    report = follow(service_url, job, lambda r: r["stage"] in ("done", "failed"))[-1]
    assert report["stage"] == "done", report["error"]
    assert "fox" in " ".join(w["word"].lower() for w in report["result"]["words"])


def test_a_service_that_stops_stops_its_jobs(half_minute):
    with running_service({}) as (url, _):
        post(url, "/transcribe/jobs", {"file_path": str(half_minute), "model": "base"})
        assert job_processes(half_minute), "the job's process is not running"
    # The service ends its jobs' processes before it exits itself.
    assert job_processes(half_minute) == [], "the job's process outlived the service"


def checkpoint(service_url, media) -> float:
    answer = get(service_url, "/transcribe/checkpoint", file_path=str(media), model="base")
    assert answer.status == 200, answer.body
    return answer.json()["progress"]


def test_one_job_per_file_and_model_is_listed_and_a_second_start_attaches_to_it(service_url, half_minute):
    first = post(service_url, "/transcribe/jobs", {"file_path": str(half_minute), "model": "base"}).json()
    again = post(service_url, "/transcribe/jobs", {"file_path": str(half_minute), "model": "base"}).json()
    assert (first["attached"], again) == (False, {"id": first["id"], "attached": True})
    assert len(workers(half_minute)) == 1
    listed = {job["id"]: job for job in get(service_url, "/transcribe/jobs").json()["jobs"]}[first["id"]]
    assert (listed["file_path"], listed["model"]) == (str(half_minute), "base")
    assert listed["stage"] in ("loading", "downloading", "transcribing") and 0 <= listed["progress"] < 100
    follow(service_url, first["id"], lambda r: r["stage"] == "done")
    # A finished job is no longer attached to: a new start is a new job, answered from the checkpoints.
    third = post(service_url, "/transcribe/jobs", {"file_path": str(half_minute), "model": "base"}).json()
    assert third["attached"] is False and third["id"] != first["id"]
    listed = {job["id"]: job for job in get(service_url, "/transcribe/jobs").json()["jobs"]}
    assert listed[first["id"]]["stage"] == "done" and listed[first["id"]]["progress"] == 100


def test_a_stopped_run_tells_how_far_it_got_resumes_from_there_and_is_forgotten_on_discard(service_url, talk):
    assert checkpoint(service_url, talk) == 0
    job = post(service_url, "/transcribe/jobs", {"file_path": str(talk), "model": "base"}).json()["id"]
    halfway = follow(service_url, job, lambda r: 0 < r["progress"] < 100 or r["stage"] == "done")[-1]
    assert halfway["stage"] == "transcribing", "the job ended before its first batch was reported"
    post(service_url, f"/transcribe/jobs/{job}/cancel", {})
    kept = checkpoint(service_url, talk)
    assert 0 < kept < 100
    # Another model's runs are apart.
    assert get(service_url, "/transcribe/checkpoint", file_path=str(talk), model="tiny.en").json()["progress"] == 0

    resumed = post(service_url, "/transcribe/jobs", {"file_path": str(talk), "model": "base"}).json()["id"]
    reports = follow(service_url, resumed, lambda r: r["stage"] in ("done", "failed"))
    assert reports[-1]["stage"] == "done", reports[-1]["error"]
    assert min(r["progress"] for r in reports if r["stage"] == "transcribing") >= kept
    assert checkpoint(service_url, talk) == 100

    discarded = post(service_url, "/transcribe/checkpoint/discard", {"file_path": str(talk), "model": "base"})
    assert discarded.json() == {"progress": 0}
    assert checkpoint(service_url, talk) == 0


def test_discard_stops_the_running_job_of_the_file(service_url, half_minute):
    job = post(service_url, "/transcribe/jobs", {"file_path": str(half_minute), "model": "base"}).json()["id"]
    assert job_processes(half_minute)
    post(service_url, "/transcribe/checkpoint/discard", {"file_path": str(half_minute), "model": "base"})
    assert job_processes(half_minute) == []
    assert get(service_url, f"/transcribe/jobs/{job}").json()["stage"] == "cancelled"
    assert checkpoint(service_url, half_minute) == 0


@pytest.fixture(scope="module")
def corrected(tmp_path_factory):
    """espeak-ng's "the warm hearted man smiled" with its true word edges, half a second into the file."""
    samples, rate, said = spoken("the warm hearted man smiled")
    silence = np.zeros(rate // 2, dtype=np.int16)
    path = write_wav(tmp_path_factory.mktemp("align") / "corrected.wav", np.concatenate((silence, samples, silence)), rate)
    return path, [(w.text, round(w.start + 0.5, 3), round(w.end + 0.5, 3)) for w in said]


def test_a_corrected_word_is_aligned_again_and_split_where_its_text_has_a_space(service_url, corrected):
    path, said = corrected
    edges = {text: (start, end) for text, start, end in said}
    # The recogniser heard "warmhearted" as one word, 80 ms off; the user typed a space into it.
    given = [{"word": "the", "start": edges["the"][0], "end": edges["warm"][0] - 0.08, "confidence": 0.9},
             {"word": "warm hearted", "start": edges["warm"][0] - 0.08, "end": edges["hearted"][1] + 0.08, "confidence": 0.4},
             {"word": "man", "start": edges["hearted"][1] + 0.08, "end": edges["man"][1], "confidence": 0.9}]
    answer = post(service_url, "/transcribe/align", {"file_path": str(path), "language": "en", "words": given})
    assert answer.status == 200, answer.body
    words = answer.json()["words"]
    assert [w["word"] for w in words] == ["the", "warm", "hearted", "man"]
    assert not any("unaligned" in w for w in words), "an aligned word's record is as before"
    assert (words[0]["start"], words[-1]["end"]) == (given[0]["start"], given[-1]["end"]), "the neighbours' outer edges stay"
    for word in words[1:3]:
        assert word["start"] == pytest.approx(edges[word["word"]][0], abs=0.03), word
        assert word["end"] == pytest.approx(edges[word["word"]][1], abs=0.03), word


@pytest.mark.parametrize(("language", "words"), [
    # No aligner for the language: the words keep their times, split by letters.
    ("fi", [("the", 0.5, 0.6), ("warm", 0.6, 0.8), ("hearted", 0.8, 1.15)]),
])
def test_words_of_a_language_without_an_aligner_keep_their_times(service_url, corrected, language, words):
    path, _ = corrected
    given = [{"word": "the", "start": 0.5, "end": 0.6, "confidence": 0.9},
             {"word": "warm hearted", "start": 0.6, "end": 1.15, "confidence": 0.9}]
    answer = post(service_url, "/transcribe/align", {"file_path": str(path), "language": language, "words": given})
    assert answer.status == 200, answer.body
    assert [(w["word"], w["start"], w["end"]) for w in answer.json()["words"]] == words
    assert all(w["unaligned"] is True for w in answer.json()["words"])
