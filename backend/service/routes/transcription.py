"""Transcription: POST /transcribe/segment answers the words of a stretch of the media, in source
seconds; /transcribe/jobs runs a whole transcription as a job to follow (GET) and cancel (POST .../cancel)."""

from fastapi import APIRouter, HTTPException, Query
from pydantic import Field

from engine.models import MODEL_REPOS
from service.dependencies import SegmentTranscriberDep, TranscriptionJobsDep
from service.paths import existing_file
from service.request_model import RequestModel
from service.transcription_jobs import TranscriptionJob, TranscriptionJobs

router = APIRouter(prefix="/transcribe")


class SegmentRequest(RequestModel):
    file_path: str
    start: float = Field(ge=0)
    end: float


@router.post("/segment")
def transcribe_segment(request: SegmentRequest, transcriber: SegmentTranscriberDep) -> dict:
    if request.end <= request.start:
        raise HTTPException(422, f"end ({request.end}) must be after start ({request.start})")
    return {"words": transcriber.words(existing_file(request.file_path), request.start, request.end)}


class JobRequest(RequestModel):
    file_path: str
    model: str
    language: str | None = None


def _job(jobs: TranscriptionJobs, job_id: int) -> TranscriptionJob:
    job = jobs.get(job_id)
    if job is None:
        raise HTTPException(404, f"No transcription job {job_id}")
    return job


@router.post("/jobs")
def start_job(request: JobRequest, jobs: TranscriptionJobsDep) -> dict:
    media = existing_file(request.file_path)
    if request.model not in MODEL_REPOS:
        raise HTTPException(422, f'Unknown speech recognition model "{request.model}"; the models are: {", ".join(MODEL_REPOS)}')
    return {"id": jobs.start(media, request.model, request.language)}


@router.get("/jobs/{job_id}")
def follow_job(job_id: int, jobs: TranscriptionJobsDep, after: int = Query(0, ge=0)) -> dict:
    """The job's stage, progress and times, and the words recognised since the first `after` ones."""
    return _job(jobs, job_id).report(after)


@router.post("/jobs/{job_id}/cancel")
def cancel_job(job_id: int, jobs: TranscriptionJobsDep) -> dict:
    job = _job(jobs, job_id)
    job.cancel()
    return {"stage": job.stage}
