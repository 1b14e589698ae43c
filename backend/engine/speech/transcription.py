"""A whole transcription: the media decoded as a stream, cut into pieces, each recognised once in
batches of pieces and its words aligned to its sound, one batch overlapping the next where it leaves
cores idle, every finished piece reported in order and every finished batch kept so that a stopped run
continues where it stopped.

Memory stays bounded whatever the media's length: only two batches of audio are held at a time.
"""

import threading
import time
from collections.abc import Callable, Iterator
from contextlib import closing
from dataclasses import dataclass
from pathlib import Path

import numpy

from engine.base.errors import EngineError
from engine.base.in_order import Job, in_order
from engine.media.ffmpeg import probe, stream_audio
from engine.speech import chunking
from engine.speech.aligner import Aligner, aligner_for
from engine.speech.batches import Language, recognised, shifted
from engine.speech.checkpoints import Checkpoints, Piece, run_key
from engine.speech.recognition import SAMPLE_RATE, Decoding, Recogniser
from engine.speech.transcript import Transcript, Word, segmented
from engine.speech.window_joins import without_twins

_Piece = tuple[int, numpy.ndarray]
"""A piece of a run: its first sample and its samples."""
_UNFINISHED = 0.999
"""The most a run that has not ended is said to have finished."""
ENGINE_VERSION = 6
"""Changes whenever a run's words would come out differently, so that older checkpoints are not reused."""


@dataclass(frozen=True)
class Progress:
    done: float
    """Seconds of the media transcribed so far."""
    duration: float
    """Seconds of the media (or span) to transcribe."""
    words: tuple[Word, ...]
    """The words finished in this step."""
    elapsed: float
    """Seconds since this run started."""


def _pieces(blocks: Iterator[numpy.ndarray]) -> Iterator[tuple[int, numpy.ndarray]]:
    """Pieces (first sample, samples) of the stream, cut where the chunking rule says."""
    buffer, position = numpy.zeros(0, dtype=numpy.float32), 0
    enough = int((chunking.LONGEST + 1) * SAMPLE_RATE)
    for block in blocks:
        buffer = numpy.concatenate((buffer, block))
        while len(buffer) > enough:
            length = chunking.piece_length(buffer, SAMPLE_RATE)
            yield position, buffer[:length]
            buffer, position = buffer[length:], position + length
    while len(buffer):
        length = chunking.piece_length(buffer, SAMPLE_RATE)
        yield position, buffer[:length]
        buffer, position = buffer[length:], position + length


class TranscriptionRun:
    """Transcribes one media file (or a span of it) with a recogniser, reporting each finished piece."""

    def __init__(self, recogniser: Recogniser, checkpoints: Checkpoints | None = None,
                 on_progress: Callable[[Progress], None] = lambda progress: None,
                 aligners: Callable[[str | None], Aligner | None] = aligner_for):
        self.recogniser = recogniser
        self.checkpoints = checkpoints
        self.on_progress = on_progress
        self.aligners = aligners
        self._loading = threading.Lock()

    def transcribe(self, media: str | Path, language: str | None = None, span: tuple[float, float] | None = None) -> Transcript:
        """Words and segments of a media file, or of the span (start, end) of it, in source seconds."""
        # Absolute, so that ffmpeg never reads a name like "concat:..." as one of its protocols.
        media = Path(media).absolute()
        info = probe(media)
        if not any(stream.get("codec_type") == "audio" for stream in info.get("streams", [])):
            raise EngineError(f"{media} has no audio to transcribe")
        start, end = span if span else (0.0, None)
        if start < 0 or (end is not None and end <= start):
            raise EngineError(f"Cannot transcribe the span {start} to {end}: it must start at 0 or later and end after it starts")
        length = float(info.get("format", {}).get("duration") or 0.0)
        duration = max(0.0, min(length, end) - start) if end is not None else length
        key = self._key(media, language, span)
        done = self.checkpoints.finished(key) if self.checkpoints and key else []
        spoken = Language(language or next((piece.language for piece in done if piece.language), None))
        began = time.monotonic()
        resumed = reached = done[-1].end if done else 0
        words = [w for piece in done for w in piece.words]
        self.on_progress(Progress(min(duration, resumed / SAMPLE_RATE), duration, tuple(words), 0.0))

        def jobs() -> Iterator[Job]:
            batch: list[_Piece] = []
            rank = 0
            for piece in _pieces(stream_audio(media, SAMPLE_RATE, start, end)):
                if piece[0] + len(piece[1]) > resumed:
                    batch.append(piece)
                if len(batch) == self.recogniser.decoding.batch_size:
                    yield self._job(batch, spoken, start, rank)
                    batch, rank = [], rank + 1
            if batch:
                yield self._job(batch, spoken, start, rank)

        with closing(in_order(jobs())) as finished:
            for batch, found in finished:
                pieces = [Piece(first + len(samples), spoken.value or "", tuple(piece_words))
                          for (first, samples), piece_words in zip(batch, found, strict=True)]
                if self.checkpoints and key:
                    self.checkpoints.add(key, pieces)
                for piece in pieces:
                    reached = piece.end
                    words.extend(piece.words)
                    self.on_progress(Progress(min(duration, piece.end / SAMPLE_RATE), duration, piece.words, time.monotonic() - began))
        if self.checkpoints and key and not (done and done[-1].last):
            # The file's length as its container tells it can differ from its sound's: the end is marked.
            self.checkpoints.add(key, [Piece(reached, spoken.value or "", (), last=True)])
        final = tuple(without_twins(words))
        return Transcript(final, segmented(final), spoken.value or "")

    def _key(self, media: Path, language: str | None, span: tuple[float, float] | None) -> str | None:
        if not self.checkpoints:
            return None
        return checkpoint_key(media, self.recogniser.model_name, language, span, self.recogniser.decoding)

    def _job(self, batch: list[_Piece], language: Language, offset: float, rank: int) -> Job:
        """The recognition of a batch, to overlap the next one's, of which it goes first to the cores; the
        first batch with sound tells the language."""
        sounding = [i for i, (_, samples) in enumerate(batch) if chunking.holds_sound(samples, SAMPLE_RATE)]
        tells = bool(sounding) and not language.asked
        language.asked = language.asked or tells

        def job(step_aside: Callable[[], None]) -> tuple[list[_Piece], list[list[Word]]]:
            found = recognised(self.recogniser, [samples for _, samples in batch], sounding, language, tells, step_aside, self._aligner,
                               rank)
            return batch, [[shifted(w, offset + first / SAMPLE_RATE) for w in words]
                           for (first, _), words in zip(batch, found, strict=True)]

        return job

    def _aligner(self, language: str) -> Aligner | None:
        # Two batches may ask at once: the model is loaded once.
        with self._loading:
            return self.aligners(language)


def checkpoint_key(media: Path, model_name: str, language: str | None = None, span: tuple[float, float] | None = None,
                   decoding: Decoding | None = None) -> str:
    """The name of the checkpoints of a run; the defaults are those of a whole transcription of the file."""
    return run_key(media, {"model": model_name, "language": language, "span": span, "decoding": repr(decoding or Decoding()),
                           "engine": ENGINE_VERSION})


def finished_share(checkpoints: Checkpoints, media: Path, model_name: str) -> float:
    """How much of a whole transcription of the file with the model its checkpoints hold, 0 to 1."""
    pieces = checkpoints.finished(checkpoint_key(media.absolute(), model_name))
    if not pieces or pieces[-1].last:
        return 1.0 if pieces else 0.0
    length = float(probe(media.absolute()).get("format", {}).get("duration") or 0.0)
    return min(_UNFINISHED, pieces[-1].end / SAMPLE_RATE / length) if length > 0 else 0.0

