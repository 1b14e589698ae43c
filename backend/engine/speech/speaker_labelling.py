"""Speaker labels on demand, by pyannote when it is installed and the user gave a Hugging Face token,
and by the offline pass otherwise."""

from collections.abc import Mapping
from pathlib import Path
from typing import Any

from engine.base.errors import EngineError
from engine.speech.speaker_pass import labelled_offline
from engine.speech.speakers import label_transcript, pyannote_available, pyannote_turns

AUTO = "auto"
"""The speaker count that asks for the voices to be counted."""


def speaker_count(given: str | int | None) -> int | None:
    """A number of speakers from "auto" (or nothing), which counts them, or a whole number above 0."""
    if given is None or given == AUTO:
        return None
    text = str(given)
    if isinstance(given, bool) or not text.isdigit() or int(text) < 1:
        raise EngineError(f'The number of speakers must be "auto" or a whole number above 0, got {text!r}')
    return int(text)


def uses_pyannote(token: str | None) -> bool:
    return bool(token) and pyannote_available()


def labelled(media: str | Path, transcript: Mapping[str, Any], speakers: int | None,
             token: str | None = None, use_gpu: bool = False) -> dict:
    """The transcript with a speaker on every word and segment."""
    if not uses_pyannote(token):
        return labelled_offline(media, transcript, speakers)
    label_transcript(transcript, [])  # a malformed transcript fails now, before the long diarisation
    return label_transcript(transcript, pyannote_turns(media, token, speakers, use_gpu))
