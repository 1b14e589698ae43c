"""A whole transcription: the media decoded as a stream, cut into pieces, each recognised once,
its words made into editor words on their sound, gaps of untranscribed speech recognised again,
the words of each piece aligned to its sound, and every finished piece kept so that a stopped run continues where it stopped.

Memory stays bounded whatever the media's length: only a few pieces of audio are held at a time.
"""

import time
from collections.abc import Callable, Iterator
from dataclasses import dataclass, replace
from pathlib import Path

import numpy

from engine.base.errors import EngineError
from engine.media.ffmpeg import probe, stream_audio
from engine.speech import chunking, envelope
from engine.speech.aligner import Aligner, aligner_for
from engine.speech.checkpoints import Checkpoints, Piece, run_key
from engine.speech.editor_words import editor_words
from engine.speech.recognition import SAMPLE_RATE, Decoding, Recogniser
from engine.speech.transcript import Transcript, Word, segmented
from engine.speech.window_joins import inserted, untranscribed, without_twins
from engine.speech.word_edges import refined

UNHEARD_CONFIDENCE = 0.5
"""A word with no sound under it is kept only when the recogniser is at least this sure of it."""
_UNFINISHED = 0.999
"""The most a run that has not ended is said to have finished."""
ENGINE_VERSION = 4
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


def _heard(words: list[Word], frame_levels: numpy.ndarray, offset: float) -> list[Word]:
    """Drops the unsure words that have no sound at all under them: made up in a silence."""
    threshold = envelope.sound_threshold(frame_levels)

    def has_sound(word: Word) -> bool:
        first = max(0, int((word.start - offset) / envelope.FRAME))
        last = max(first + 1, int(numpy.ceil((word.end - offset) / envelope.FRAME)))
        return bool((frame_levels[first:last] >= threshold).any())

    return [w for w in words if w.confidence >= UNHEARD_CONFIDENCE or has_sound(w)]


class TranscriptionRun:
    """Transcribes one media file (or a span of it) with a recogniser, reporting each finished piece."""

    def __init__(self, recogniser: Recogniser, checkpoints: Checkpoints | None = None,
                 on_progress: Callable[[Progress], None] = lambda progress: None,
                 aligners: Callable[[str | None], Aligner | None] = aligner_for):
        self.recogniser = recogniser
        self.checkpoints = checkpoints
        self.on_progress = on_progress
        self.aligners = aligners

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
        if done:
            language = language or done[0].language
        began = time.monotonic()
        resumed = reached = done[-1].end if done else 0
        words = [w for piece in done for w in piece.words]
        self.on_progress(Progress(min(duration, resumed / SAMPLE_RATE), duration, tuple(words), 0.0))
        batch: list[tuple[int, numpy.ndarray]] = []

        def finish_batch() -> None:
            nonlocal language, reached
            found, language = self._recognised(batch, language, start)
            for (first, samples), piece_words in zip(batch, found, strict=True):
                piece = Piece(first + len(samples), language, tuple(piece_words))
                reached = piece.end
                if self.checkpoints and key:
                    self.checkpoints.add(key, piece)
                words.extend(piece.words)
                self.on_progress(Progress(min(duration, piece.end / SAMPLE_RATE), duration, piece.words, time.monotonic() - began))
            batch.clear()

        for first, samples in _pieces(stream_audio(media, SAMPLE_RATE, start, end)):
            if first + len(samples) <= resumed:
                continue
            batch.append((first, samples))
            if len(batch) >= self.recogniser.decoding.batch_size:
                finish_batch()
        if batch:
            finish_batch()
        if self.checkpoints and key and not (done and done[-1].last):
            # The file's length as its container tells it can differ from its sound's: the end is marked.
            self.checkpoints.add(key, Piece(reached, language or "", (), last=True))
        final = tuple(without_twins(words))
        return Transcript(final, segmented(final), language or "")

    def _key(self, media: Path, language: str | None, span: tuple[float, float] | None) -> str | None:
        if not self.checkpoints:
            return None
        return checkpoint_key(media, self.recogniser.model_name, language, span, self.recogniser.decoding)

    def _recognised(self, batch: list[tuple[int, numpy.ndarray]], language: str | None,
                    offset: float) -> tuple[list[list[Word]], str | None]:
        """The finished words of each piece of a batch, in source seconds."""
        first = batch[0][0]
        audio = numpy.concatenate([samples for _, samples in batch])
        local = [((f - first) / SAMPLE_RATE, (f - first + len(s)) / SAMPLE_RATE) for f, s in batch]
        sounding = [i for i, (_, samples) in enumerate(batch) if chunking.holds_sound(samples, SAMPLE_RATE)]
        found, language = self.recogniser.recognise(audio, [local[i] for i in sounding], language)
        pieces: list[list[Word]] = [[] for _ in batch]
        levels = [envelope.levels(samples, SAMPLE_RATE) for _, samples in batch]
        for i, raw in zip(sounding, found, strict=True):
            pieces[i] = refined(_heard(editor_words(raw), levels[i], local[i][0]), levels[i], local[i][0])
        gaps = [(i, gap) for i in sounding for gap in untranscribed(pieces[i], levels[i], local[i][0])]
        if gaps:
            again, language = self.recogniser.recognise(audio, [gap for _, gap in gaps], language)
            for (i, gap), raw in zip(gaps, again, strict=True):
                words = inserted(pieces[i], _heard(editor_words(raw), levels[i], local[i][0]), [gap])
                pieces[i] = refined(words, levels[i], local[i][0])
        aligner = self.aligners(language)
        if aligner:
            pieces = [aligner.aligned(words, samples, levels[i], local[i][0])
                      for i, (words, (_, samples)) in enumerate(zip(pieces, batch, strict=True))]
        else:
            pieces = [[replace(w, unaligned=True) for w in words] for words in pieces]
        shift = offset + first / SAMPLE_RATE
        return [[_shifted(w, shift) for w in piece] for piece in pieces], language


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


def _shifted(word: Word, seconds: float) -> Word:
    return replace(word, start=round(word.start + seconds, 3), end=round(word.end + seconds, 3))
