"""Speech recognition with faster-whisper: audio pieces in, recognised words with timings and confidences out.

A `Recogniser` holds one loaded model; `recogniser(name)` keeps the last one loaded so a
long-running caller (the processing service) pays for loading only once. Decoding is
deterministic: one temperature, no sampling, and nothing that rounds differently with the number of
cores or threads, so the same audio gives the same words, times and confidences on every run, however
many cores the machine has and however busy it is.
"""

import functools
from collections.abc import Sequence
from dataclasses import dataclass

import numpy
from faster_whisper import BatchedInferencePipeline, WhisperModel

from engine.base.errors import EngineError
from engine.models.conversion import OnStep
from engine.speech.models import obtain_model
from engine.speech.transcript import Word

SAMPLE_RATE = 16000

# Whisper leaves out hesitations unless its context shows them kept; the editor needs them as
# words so that filler removal has something to cut.
VERBATIM_PROMPT = "So, um, I was, uh, thinking... Hmm, well, uh, you know, um, it's fine."


@dataclass(frozen=True)
class Decoding:
    """How the model runs on the CPU; the figures were chosen by the transcription benchmark."""

    compute_type: str = "int8"
    """The precision of the model's weights while decoding."""
    threads: int = 4
    """CPU threads of the model: a fixed count, not one per core, since on a 15-core machine fifteen
    threads wait on each other and took two to five times as long as four. The transcript is the same
    with any count."""
    batch_size: int = 1
    """Pieces decoded together in one pass."""


class _SummedInOneOrder:
    """Mel filters whose product with a spectrogram adds its terms in the same order on every machine.

    faster-whisper multiplies them with numpy's `@`, which hands the product to BLAS; BLAS shares it out
    over one thread for each core the process may use, and each share-out rounds differently. That rounding
    changed words, edges and confidences between runs pinned to one, two and fifteen cores of one machine.
    `einsum` runs on one thread in a fixed order.
    """

    def __init__(self, filters: numpy.ndarray):
        self.filters = filters

    def __matmul__(self, spectrogram: numpy.ndarray) -> numpy.ndarray:
        return numpy.einsum("mf,ft->mt", self.filters, spectrogram)


class Recogniser:
    """One faster-whisper model on the CPU, loaded once and used for any number of transcriptions."""

    def __init__(self, model_name: str, decoding: Decoding = Decoding(), on_step: OnStep = lambda stage, done, total: None):
        folder = obtain_model(model_name, on_step=on_step)
        self.model_name = model_name
        self.decoding = decoding
        model = WhisperModel(str(folder), device="cpu", compute_type=decoding.compute_type, cpu_threads=decoding.threads)
        model.feature_extractor.mel_filters = _SummedInOneOrder(model.feature_extractor.mel_filters)
        self._pipeline = BatchedInferencePipeline(model)

    def recognise(self, samples: numpy.ndarray, clips: Sequence[tuple[float, float]],
                  language: str | None) -> tuple[list[list[Word]], str | None]:
        """The words of each clip (start, end in seconds of the samples), decoded once each, and the language.

        Words keep the recogniser's leading space, which tells a new word from the rest of one.
        """
        found: list[list[Word]] = [[] for _ in clips]
        if not clips:
            return found, language
        try:
            pieces, info = self._pipeline.transcribe(
                samples,
                language=language,
                word_timestamps=True,
                initial_prompt=VERBATIM_PROMPT,
                temperature=0.0,
                clip_timestamps=[{"start": a, "end": b} for a, b in clips],
                batch_size=self.decoding.batch_size,
            )
            for piece in pieces:
                for w in piece.words or ():
                    middle = (w.start + w.end) / 2
                    index = next((i for i, (a, b) in enumerate(clips) if a <= middle < b), None)
                    if index is not None:
                        a, b = clips[index]
                        found[index].append(Word(w.word, _within(w.start, a, b), _within(w.end, a, b), round(float(w.probability), 4)))
        except ValueError as failure:
            raise EngineError(f"Cannot transcribe: {failure}") from None
        return found, info.language


def _within(value: float, low: float, high: float) -> float:
    return round(float(min(max(value, low), high)), 3)


@functools.lru_cache(maxsize=1)
def recogniser(model_name: str) -> Recogniser:
    """The recogniser of a model, kept loaded until another model is asked for."""
    return Recogniser(model_name)
