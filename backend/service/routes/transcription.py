"""Transcription: POST /transcribe/segment answers the words of a stretch of the media, in source
seconds; POST /transcribe/align aligns corrected words to their sound again; /transcribe/jobs runs a
whole transcription as a job to follow (GET) and cancel (POST .../cancel),
one at a time per file and model, and lists the jobs; /transcribe/checkpoint tells how much of a file a
model's stopped runs finished, and forgets it (POST .../discard); /transcribe/models lists the models there are."""

from typing import Literal

from fastapi import APIRouter, HTTPException, Query
from pydantic import Field

from engine.speech.models import CATALOGUE, catalogue_records, is_known
from service.answer_model import AnswerModel
from service.dependencies import SegmentTranscriberDep, TranscriptionJobsDep
from service.paths import existing_file
from service.request_model import RequestModel
from service.transcription_jobs import TranscriptionJob, TranscriptionJobs

router = APIRouter(prefix="/transcribe")


class SegmentRequest(RequestModel):
    file_path: str
    start: float = Field(ge=0)
    end: float


class RecognisedWord(AnswerModel):
    word: str
    start: float
    end: float
    confidence: float
    """The recogniser's probability for the word, 0 to 1; 0 or less means unknown."""
    unaligned: bool = Field(default=False, exclude_if=lambda unaligned: not unaligned)
    """Whether the aligner could not place the word: its edges are the recogniser's and less certain
    (written only when true)."""


class TranscriptSegment(AnswerModel):
    id: int
    start: float
    end: float
    text: str
    words: list[RecognisedWord]


class Transcript(AnswerModel):
    """A whole transcription, as the host's transcription command also answers it."""

    words: list[RecognisedWord]
    segments: list[TranscriptSegment]
    language: str


class SegmentWords(AnswerModel):
    words: list[RecognisedWord]


@router.post("/segment")
def transcribe_segment(request: SegmentRequest, transcriber: SegmentTranscriberDep) -> SegmentWords:
    if request.end <= request.start:
        raise HTTPException(422, f"end ({request.end}) must be after start ({request.start})")
    return SegmentWords.model_validate({"words": transcriber.words(existing_file(request.file_path), request.start, request.end)})


class GivenWord(RequestModel):
    word: str = Field(min_length=1)
    start: float = Field(ge=0)
    end: float = Field(ge=0)
    confidence: float


class AlignRequest(RequestModel):
    file_path: str
    language: str | None = None
    """The transcript's language; words of a language without an aligner keep their times."""
    words: list[GivenWord] = Field(min_length=1, max_length=200)
    """Neighbouring words in order, as the transcript holds them after a correction; the first one's
    start and the last one's end stay."""


@router.post("/align")
def align_words(request: AlignRequest) -> SegmentWords:
    """The words with edges on their sound, a word whose text has spaces made into that many words."""
    # Loaded on first use, as the recogniser is: most sessions never correct a word.
    from engine.speech.realignment import realigned
    from engine.speech.transcript import Word

    words = [Word(w.word, w.start, w.end, w.confidence) for w in request.words]
    found = realigned(existing_file(request.file_path), words, request.language)
    return SegmentWords.model_validate({"words": [w.as_record() for w in found]})


class JobRequest(RequestModel):
    file_path: str
    model: str
    language: str | None = None


JobStage = Literal["loading", "downloading", "converting", "transcribing", "done", "failed", "cancelled"]


class StartedJob(AnswerModel):
    id: int
    attached: bool = False
    """Whether the job was already running for this file and model, and is answered instead of a new one."""


class ListedJob(AnswerModel):
    id: int
    file_path: str
    model: str
    stage: JobStage
    progress: float
    """Percent done."""


class JobList(AnswerModel):
    jobs: list[ListedJob]
    """Oldest first, running and recently finished alike."""


class CheckpointRequest(RequestModel):
    file_path: str
    model: str


class CheckpointProgress(AnswerModel):
    progress: float
    """Percent of the file that stopped transcriptions with the model finished and kept; a new job
    continues from there. 0 when nothing is kept, 100 when a run finished."""


class JobReport(AnswerModel):
    stage: JobStage
    progress: float
    """Percent done: of the transcription, or while the model is fetched or converted, of that step."""
    elapsed: float
    remaining: float | None
    """Seconds still to go at this run's pace; null until it can be told."""
    word_count: int
    words: list[RecognisedWord]
    """The words after the first `after` ones asked for."""
    result: Transcript | None
    error: str


class JobState(AnswerModel):
    stage: JobStage


class RecognitionModel(AnswerModel):
    name: str
    """What a transcription is asked for by."""
    converted: str
    """The hub repository of its ready CTranslate2 conversion."""
    original: str
    """The hub repository of its original checkpoint, converted on this machine when the conversion cannot be fetched."""
    size: str
    """About how much it takes to download and store."""
    languages: Literal["multilingual", "English"]
    note: str
    """How fast and how accurate it is, beside the others."""


class ModelCatalogue(AnswerModel):
    models: list[RecognitionModel]


@router.get("/models")
def model_catalogue() -> ModelCatalogue:
    """The speech recognition models there are, whether or not they are on this machine."""
    return ModelCatalogue.model_validate({"models": catalogue_records()})


def _job(jobs: TranscriptionJobs, job_id: int) -> TranscriptionJob:
    job = jobs.get(job_id)
    if job is None:
        raise HTTPException(404, f"No transcription job {job_id}")
    return job


def _known_model(model: str) -> str:
    if not is_known(model):
        known = ", ".join(m.name for m in CATALOGUE)
        raise HTTPException(422, f'Unknown speech recognition model "{model}"; the models are: {known}, or a model folder\'s full path')
    return model


@router.post("/jobs")
def start_job(request: JobRequest, jobs: TranscriptionJobsDep) -> StartedJob:
    """Starts a transcription, or answers the one already running for the file and model."""
    media = existing_file(request.file_path)
    job_id, attached = jobs.start(media, _known_model(request.model), request.language)
    return StartedJob(id=job_id, attached=attached)


@router.get("/jobs")
def list_jobs(jobs: TranscriptionJobsDep) -> JobList:
    return JobList.model_validate({"jobs": [{"id": job_id, **job.summary()} for job_id, job in jobs.listed()]})


@router.get("/jobs/{job_id}")
def follow_job(job_id: int, jobs: TranscriptionJobsDep, after: int = Query(0, ge=0)) -> JobReport:
    """The job's stage, progress and times, and the words recognised since the first `after` ones."""
    return JobReport.model_validate(_job(jobs, job_id).report(after))


@router.post("/jobs/{job_id}/cancel")
def cancel_job(job_id: int, jobs: TranscriptionJobsDep) -> JobState:
    job = _job(jobs, job_id)
    job.cancel()
    return JobState(stage=job.stage)


@router.get("/checkpoint")
def checkpoint_progress(jobs: TranscriptionJobsDep, file_path: str, model: str) -> CheckpointProgress:
    media = existing_file(file_path)
    return CheckpointProgress(progress=round(jobs.finished_share(media, _known_model(model)) * 100, 1))


@router.post("/checkpoint/discard")
def discard_checkpoint(request: CheckpointRequest, jobs: TranscriptionJobsDep) -> CheckpointProgress:
    """Stops the file's running transcription with the model, if any, and forgets what its runs finished."""
    jobs.discard(existing_file(request.file_path), _known_model(request.model))
    return CheckpointProgress(progress=0)
