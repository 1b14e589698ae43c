"""What the routes share between requests, made once per application and handed to them with Depends.

Nothing of it lives in a module: each application has its own, and a test gives the routes its own
through `create_app` or the application's dependency overrides.
"""

from dataclasses import dataclass, field
from typing import Annotated

from fastapi import Depends, Request

from service.export_slots import ExportSlots, machine_slots
from service.model_jobs import ModelJobs
from service.progress import ExportProgress
from service.segment_transcriber import SegmentTranscriber
from service.transcription_jobs import TranscriptionJobs


@dataclass(frozen=True)
class ServiceState:
    export_progress: ExportProgress = field(default_factory=ExportProgress)
    export_slots: ExportSlots = field(default_factory=lambda: ExportSlots(machine_slots()))
    """How many exports run at once, decided from the machine when the service starts."""
    transcription_jobs: TranscriptionJobs = field(default_factory=TranscriptionJobs)
    """Whole transcriptions running as jobs; the application stops them when it stops."""
    segment_transcriber: SegmentTranscriber = field(default_factory=SegmentTranscriber)
    model_jobs: ModelJobs = field(default_factory=ModelJobs)
    """Local language models being fetched and converted; the application stops them when it stops."""


def service_state(request: Request) -> ServiceState:
    return request.app.state.service


State = Annotated[ServiceState, Depends(service_state)]


def export_progress(state: State) -> ExportProgress:
    return state.export_progress


def export_slots(state: State) -> ExportSlots:
    return state.export_slots


def transcription_jobs(state: State) -> TranscriptionJobs:
    return state.transcription_jobs


def segment_transcriber(state: State) -> SegmentTranscriber:
    return state.segment_transcriber


def model_jobs(state: State) -> ModelJobs:
    return state.model_jobs


ExportProgressDep = Annotated[ExportProgress, Depends(export_progress)]
ExportSlotsDep = Annotated[ExportSlots, Depends(export_slots)]
TranscriptionJobsDep = Annotated[TranscriptionJobs, Depends(transcription_jobs)]
SegmentTranscriberDep = Annotated[SegmentTranscriber, Depends(segment_transcriber)]
ModelJobsDep = Annotated[ModelJobs, Depends(model_jobs)]
