"""Transcription: POST /transcribe/segment answers the words of a stretch of the media, in source
seconds; /transcribe/jobs runs a whole transcription as a job to follow (GET) and cancel (POST .../cancel)."""

import atexit
import os
import threading

from fastapi import APIRouter, HTTPException, Query
from pydantic import Field

from engine.models import MODEL_REPOS
from service.paths import existing_file
from service.request_model import RequestModel
from service.transcription_jobs import TranscriptionJob, TranscriptionJobs

router = APIRouter(prefix="/transcribe")

# The request names no model; the editor's default is used unless the service is told otherwise.
MODEL = os.environ.get("QUILLCUT_SEGMENT_MODEL", "base")
# One model in memory serves one transcription at a time; parallel runs would only compete for the CPU.
_one_at_a_time = threading.Lock()
_jobs = TranscriptionJobs()
# A job's process would otherwise outlive the service and hold the processor for nobody.
atexit.register(_jobs.cancel_all)


class SegmentRequest(RequestModel):
    file_path: str
    start: float = Field(ge=0)
    end: float


@router.post("/segment")
def transcribe_segment(request: SegmentRequest) -> dict:
    if request.end <= request.start:
        raise HTTPException(422, f"end ({request.end}) must be after start ({request.start})")
    media = existing_file(request.file_path)
    # Loaded on first use: the recogniser's libraries take seconds to import and most sessions never need them.
    from engine.recognition import recogniser
    from engine.transcription_run import TranscriptionRun

    with _one_at_a_time:
        transcript = TranscriptionRun(recogniser(MODEL)).transcribe(media, span=(request.start, request.end))
    return {"words": transcript.as_record()["words"]}


class JobRequest(RequestModel):
    file_path: str
    model: str
    language: str | None = None


def _job(job_id: int) -> TranscriptionJob:
    job = _jobs.get(job_id)
    if job is None:
        raise HTTPException(404, f"No transcription job {job_id}")
    return job


@router.post("/jobs")
def start_job(request: JobRequest) -> dict:
    media = existing_file(request.file_path)
    if request.model not in MODEL_REPOS:
        raise HTTPException(422, f'Unknown speech recognition model "{request.model}"; the models are: {", ".join(MODEL_REPOS)}')
    return {"id": _jobs.start(media, request.model, request.language)}


@router.get("/jobs/{job_id}")
def follow_job(job_id: int, after: int = Query(0, ge=0)) -> dict:
    """The job's stage, progress and times, and the words recognised since the first `after` ones."""
    return _job(job_id).report(after)


@router.post("/jobs/{job_id}/cancel")
def cancel_job(job_id: int) -> dict:
    job = _job(job_id)
    job.cancel()
    return {"stage": job.stage}
