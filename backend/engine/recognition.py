"""Speech recognition with faster-whisper: media in, words with timings and confidences out.

A `Recogniser` holds one loaded model; `recogniser(name)` keeps the last one loaded so a
long-running caller (the processing service) pays for loading only once.
"""

import functools
import os
from dataclasses import dataclass
from pathlib import Path
from typing import Any

import numpy
from faster_whisper import WhisperModel
from faster_whisper.utils import download_model

from engine.bundled_models import place_bundled
from engine.ffmpeg import decode_audio, probe
from engine.models import cached_model, hub_cache, repo_of
from engine.script import ScriptError

SAMPLE_RATE = 16000

# Whisper leaves out hesitations unless its context shows them kept; the editor needs them as
# words so that filler removal has something to cut.
VERBATIM_PROMPT = "So, um, I was, uh, thinking... Hmm, well, uh, you know, um, it's fine."


@dataclass(frozen=True)
class Word:
    word: str
    """The word as recognised, with its punctuation and without surrounding spaces."""
    start: float
    """Start in seconds from the start of the media."""
    end: float
    """End in seconds from the start of the media."""
    confidence: float
    """The recogniser's probability for the word, 0 to 1."""


@dataclass(frozen=True)
class Segment:
    id: int
    """Position of the segment in the transcript, from 0."""
    start: float
    end: float
    text: str
    words: tuple[Word, ...]


@dataclass(frozen=True)
class Transcript:
    words: tuple[Word, ...]
    """Every word of every segment, in time order."""
    segments: tuple[Segment, ...]
    language: str
    """The language given, or the one detected in the speech."""

    def as_record(self) -> dict[str, Any]:
        """The transcript as the host reads it, fields in the host's order."""

        def word(item: Word) -> dict[str, Any]:
            return {"word": item.word, "start": item.start, "end": item.end, "confidence": item.confidence}

        return {
            "words": [word(item) for item in self.words],
            "segments": [
                {"id": s.id, "start": s.start, "end": s.end, "text": s.text, "words": [word(w) for w in s.words]}
                for s in self.segments
            ],
            "language": self.language,
        }


def obtain_model(name: str, hub: Path) -> Path:
    """The model's folder: from the hub cache, else from a package that ships it, else downloaded."""
    found = cached_model(name, hub) or place_bundled(name, hub)
    if found:
        return found
    repo = repo_of(name)
    try:
        return Path(download_model(repo, cache_dir=str(hub)))
    except Exception as failure:  # noqa: BLE001 - any failure of the hub client means the same to the user
        raise ScriptError(
            f'Speech recognition model "{name}" is not on this machine and could not be downloaded '
            f"from {repo} into {hub}: {failure}"
        ) from None


def _clamp(value: float, low: float, high: float) -> float:
    return round(float(min(max(value, low), high)), 3)


class Recogniser:
    """One faster-whisper model on the CPU, loaded once and used for any number of transcriptions."""

    def __init__(self, model_name: str, hub: Path | None = None):
        folder = obtain_model(model_name, hub or hub_cache())
        self.model_name = model_name
        self._model = WhisperModel(str(folder), device="cpu", compute_type="int8", cpu_threads=os.cpu_count() or 1)

    def transcribe(self, media: str | Path, language: str | None = None, span: tuple[float, float] | None = None) -> Transcript:
        """Words and segments of a media file, or of the span (start, end) of it, in source seconds."""
        # Absolute, so that ffmpeg never reads a name like "concat:..." as one of its protocols.
        media = Path(media).absolute()
        streams = probe(media).get("streams", [])
        if not any(stream.get("codec_type") == "audio" for stream in streams):
            raise ScriptError(f"{media} has no audio to transcribe")
        start, end = span if span else (0.0, float("inf"))
        if start < 0 or end <= start:
            raise ScriptError(f"Cannot transcribe the span {start} to {end}: it must start at 0 or later and end after it starts")
        samples = numpy.frombuffer(decode_audio(media, SAMPLE_RATE, *(span or ())), dtype=numpy.float32)
        try:
            pieces, info = self._model.transcribe(
                samples,
                language=language,
                word_timestamps=True,
                initial_prompt=VERBATIM_PROMPT,
                # A last window of little sound (the end of a file, or a short stretch) is otherwise
                # filled with made-up words continuing what came before; checked on generated speech.
                condition_on_previous_text=False,
            )
            segments = self._segments(pieces, start, end)
        except ValueError as failure:
            raise ScriptError(f"Cannot transcribe {media}: {failure}") from None
        return Transcript(tuple(w for s in segments for w in s.words), segments, info.language)

    @staticmethod
    def _segments(pieces: Any, start: float, end: float) -> tuple[Segment, ...]:
        """Shifts times to source seconds inside the span, drops empty words and segments, orders both."""

        def placed(t: float) -> float:
            return _clamp(start + t, start, end)

        segments: list[Segment] = []
        for piece in sorted(pieces, key=lambda p: p.start):
            found = (
                Word(w.word.strip(), placed(w.start), placed(w.end), round(float(w.probability), 4))
                for w in piece.words or ()
                if w.word.strip()
            )
            words = tuple(sorted(found, key=lambda w: (w.start, w.end)))
            if words:
                first, last = min(placed(piece.start), words[0].start), max(placed(piece.end), words[-1].end)
                segments.append(Segment(len(segments), first, last, piece.text.strip(), words))
        return tuple(segments)


@functools.lru_cache(maxsize=1)
def recogniser(model_name: str) -> Recogniser:
    """The recogniser of a model, kept loaded until another model is asked for."""
    return Recogniser(model_name)
