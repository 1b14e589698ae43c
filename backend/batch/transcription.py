"""The recognition step of a batch file, run the way `transcribe.py` runs it for the editor.

The model stays loaded in the worker between files, and finished chunks are kept as checkpoints,
so a file stopped halfway continues where it was on the next run.
"""

from collections.abc import Callable
from pathlib import Path
from typing import Any

from engine.speech.checkpoints import Checkpoints, default_folder
from engine.speech.recognition import recogniser
from engine.speech.transcription import TranscriptionRun


def transcribe(media: Path, model: str, language: str | None, share_done: Callable[[float], None]) -> dict[str, Any]:
    """The transcript as {words, segments, language}; `share_done` gets the share of the media recognised."""
    run = TranscriptionRun(recogniser(model), Checkpoints(default_folder()),
                           lambda progress: share_done(progress.done / progress.duration if progress.duration > 0 else 0.0))
    return run.transcribe(media, language).as_record()
