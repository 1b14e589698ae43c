"""The local language models: GET /ai/local-models lists those there are and whether each is on this
machine; /ai/local-models/jobs fetches and converts one as a job to follow (GET) and cancel (POST .../cancel)."""

from typing import Literal

from fastapi import APIRouter, HTTPException

from engine.ai import language_models
from engine.base.errors import EngineError
from engine.models.places import Places
from service.answer_model import AnswerModel
from service.dependencies import ModelJobsDep
from service.model_jobs import ModelJob, ModelJobs
from service.request_model import RequestModel

router = APIRouter(prefix="/ai/local-models")


class LocalModel(AnswerModel):
    name: str
    repository: str
    """The hub repository of its original checkpoint, converted on this machine."""
    size: str
    """About how much it takes to download, and again to store."""
    note: str
    present: bool
    """Whether it is on this machine ready to use; otherwise it is fetched and converted first."""


class LocalModels(AnswerModel):
    models: list[LocalModel]
    default: str
    """The model used when none is chosen."""


class ModelJobRequest(RequestModel):
    model: str | None = None
    """The model to get ready; the default one when not given."""


class StartedModelJob(AnswerModel):
    id: int
    attached: bool = False
    """Whether the job was already running for this model, and is answered instead of a new one."""


class ModelJobReport(AnswerModel):
    model: str
    stage: Literal["starting", "downloading", "converting", "done", "failed", "cancelled"]
    progress: float
    """Percent done of the stage."""
    error: str


@router.get("")
def local_models() -> LocalModels:
    return LocalModels.model_validate({"models": language_models.catalogue_records(Places.of()), "default": language_models.DEFAULT})


def _job(jobs: ModelJobs, job_id: int) -> ModelJob:
    job = jobs.get(job_id)
    if job is None:
        raise HTTPException(404, f"No model job {job_id}")
    return job


@router.post("/jobs")
def start_model_job(request: ModelJobRequest, jobs: ModelJobsDep) -> StartedModelJob:
    """Starts getting a model ready, or answers the job already doing it."""
    try:
        name = language_models.model_of(request.model or language_models.DEFAULT).name
    except EngineError as unknown:
        raise HTTPException(422, str(unknown)) from None
    job_id, attached = jobs.start(name)
    return StartedModelJob(id=job_id, attached=attached)


@router.get("/jobs/{job_id}")
def follow_model_job(job_id: int, jobs: ModelJobsDep) -> ModelJobReport:
    return ModelJobReport.model_validate(_job(jobs, job_id).report())


@router.post("/jobs/{job_id}/cancel")
def cancel_model_job(job_id: int, jobs: ModelJobsDep) -> ModelJobReport:
    job = _job(jobs, job_id)
    job.cancel()
    return ModelJobReport.model_validate(job.report())
