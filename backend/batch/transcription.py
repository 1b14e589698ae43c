"""The recognition step of a batch file, run the way `transcribe.py` runs it for the editor, and its speakers.

The model stays loaded in the worker between files, and finished chunks are kept as checkpoints,
so a file stopped halfway continues where it was on the next run.
"""

from collections.abc import Callable
from pathlib import Path
from typing import Any

from engine.speech.checkpoints import Checkpoints, default_folder
from engine.speech.recognition import recogniser
from engine.speech.speaker_pass import labelled_offline, with_voices_when_several
from engine.speech.transcription import TranscriptionRun


def transcribe(media: Path, model: str, language: str | None, share_done: Callable[[float], None],
               speakers: int | None = None, label_speakers: bool = False) -> dict[str, Any]:
    """The transcript as {words, segments, language}; `share_done` gets the share of the media recognised.
    Words and segments get speakers (`speakers` of them, None counting them) when `label_speakers` says,
    or else when more than one voice is heard."""
    run = TranscriptionRun(recogniser(model), Checkpoints(default_folder()),
                           lambda progress: share_done(progress.done / progress.duration if progress.duration > 0 else 0.0))
    record = run.transcribe(media, language).as_record()
    return labelled_offline(media, record, speakers) if label_speakers else with_voices_when_several(media, record)
