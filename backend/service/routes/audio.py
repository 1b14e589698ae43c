"""GET /audio/waveform and POST /audio/detect-silence, both answered from one cached analysis."""

from fastapi import APIRouter
from fastapi.concurrency import run_in_threadpool
from fastapi.responses import FileResponse
from pydantic import Field

from engine.audio.analysis import analyse, find_pauses
from service.answer_model import AnswerModel
from service.paths import existing_file
from service.request_model import RequestModel

router = APIRouter(prefix="/audio")


class SilenceRequest(RequestModel):
    input_path: str
    min_silence_ms: float = Field(gt=0)
    silence_db: float = Field(le=0)


class Pause(AnswerModel):
    start: float
    end: float
    duration: float
    """Seconds, like `start` and `end`."""


class Pauses(AnswerModel):
    ranges: list[Pause]


@router.get("/waveform", response_class=FileResponse, responses={200: {"content": {"audio/wav": {}}}})
async def waveform(path: str) -> FileResponse:
    """A 16-bit mono WAV of signed peaks; the first request decodes, later ones read the cache."""
    analysis = await run_in_threadpool(analyse, existing_file(path))
    return FileResponse(analysis.waveform_path, media_type="audio/wav")


@router.post("/detect-silence")
def detect_silence(request: SilenceRequest) -> Pauses:
    found = find_pauses(existing_file(request.input_path), request.min_silence_ms, request.silence_db)
    return Pauses(
        ranges=[Pause(start=round(p.start, 4), end=round(p.end, 4), duration=round(p.duration, 4)) for p in found]
    )
