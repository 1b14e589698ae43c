"""POST /speakers/label: the speaker of every word and segment of a transcript, found in its media,
offline, or by pyannote when it is installed and a Hugging Face token is given."""

from typing import Annotated, Literal

from fastapi import APIRouter
from pydantic import Field

from engine.speech.speaker_labelling import labelled
from service.paths import existing_file
from service.request_model import RequestModel
from service.routes.transcription import Transcript

router = APIRouter(prefix="/speakers")


class TranscribedWord(RequestModel):
    word: str
    start: float = Field(ge=0)
    end: float = Field(ge=0)
    confidence: float
    unaligned: bool = False


class TranscribedSegment(RequestModel):
    id: int
    start: float
    end: float
    text: str
    words: list[TranscribedWord]


class TranscriptGiven(RequestModel):
    words: list[TranscribedWord]
    segments: list[TranscribedSegment]
    language: str


class LabelRequest(RequestModel):
    file_path: str
    transcript: TranscriptGiven
    """The transcript as the editor holds it; speakers it already has are found again."""
    speakers: Literal["auto"] | Annotated[int, Field(ge=1)] = "auto"
    """How many people speak, or "auto" to count them from their voices."""
    hf_token: str | None = None
    """A Hugging Face token with access to pyannote's pipeline: used only when pyannote is installed."""


@router.post("/label")
def label_speakers(request: LabelRequest) -> Transcript:
    """The transcript with a speaker ("Speaker 1", "Speaker 2"... by first voice) on every word and
    segment; segments are split where the speaker changes."""
    speakers = None if request.speakers == "auto" else request.speakers
    found = labelled(existing_file(request.file_path), request.transcript.model_dump(exclude_defaults=True), speakers,
                     request.hf_token)
    return Transcript.model_validate(found)
