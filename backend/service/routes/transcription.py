"""POST /transcribe/segment: the words of a stretch of the media, in source seconds."""

import os
import threading

from fastapi import APIRouter, HTTPException
from pydantic import BaseModel, Field

from service.paths import existing_file

router = APIRouter(prefix="/transcribe")

# The request names no model; the editor's default is used unless the service is told otherwise.
MODEL = os.environ.get("QUILLCUT_SEGMENT_MODEL", "base")
# One model in memory serves one transcription at a time; parallel runs would only compete for the CPU.
_one_at_a_time = threading.Lock()


class SegmentRequest(BaseModel):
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
