"""Transcribing a stretch of a media file inside the service, for the editor's re-transcription."""

import os
import threading
from pathlib import Path
from typing import Any

from engine.speech.models import DEFAULT

# The request names no model; the editor's default is used unless the service is told otherwise.
MODEL_VARIABLE = "QUILLCUT_SEGMENT_MODEL"


class SegmentTranscriber:
    """One model in memory serves one transcription at a time; parallel runs would only compete for the CPU."""

    def __init__(self, model: str | None = None) -> None:
        self.model = model or os.environ.get(MODEL_VARIABLE, DEFAULT)
        self._one_at_a_time = threading.Lock()

    def words(self, media: Path, start: float, end: float) -> list[dict[str, Any]]:
        """The words heard between `start` and `end`, in source seconds."""
        # Loaded on first use: the recogniser's libraries take seconds to import and most sessions never need them.
        from engine.speech.recognition import recogniser
        from engine.speech.transcription import TranscriptionRun

        with self._one_at_a_time:
            transcript = TranscriptionRun(recogniser(self.model)).transcribe(media, span=(start, end))
        return transcript.as_record()["words"]
