"""Speech recognition with faster-whisper: clips of audio in, recognised words with timings and confidences out.

A `Recogniser` holds one loaded model; `recogniser(name)` keeps the last one loaded so a
long-running caller (the processing service) pays for loading only once. Clips are heard (encoded)
and searched for words (decoded) several to a pass, and several passes run at once on the cores the
process may use. Each clip comes out as it would alone: one temperature, no sampling, and nothing that
rounds differently with the clips beside it or with the number of cores or threads, so the same audio
gives the same words, times and confidences on every run, however many cores the machine has, how
many of them the process may use and how busy they are.
"""

import functools
import math
import os
from collections.abc import Sequence
from dataclasses import dataclass
from pathlib import Path

import ctranslate2
import numpy
from faster_whisper import WhisperModel
from faster_whisper.audio import pad_or_trim
from faster_whisper.tokenizer import Tokenizer
from faster_whisper.transcribe import get_suppressed_tokens

from engine.base.cores import Cores
from engine.base.errors import EngineError
from engine.models.conversion import OnStep
from engine.speech.models import obtain_model
from engine.speech.transcript import Word

SAMPLE_RATE = 16000

# Whisper leaves out hesitations unless its context shows them kept; the editor needs them as
# words so that filler removal has something to cut.
VERBATIM_PROMPT = "So, um, I was, uh, thinking... Hmm, well, uh, you know, um, it's fine."
# faster-whisper's own: punctuation that joins the word after it, and the word before it.
_OPENING, _CLOSING = "\"'“¿([{-", "\"'.。,，!！?？:：”)]}、"
_BEAMS = 5


@dataclass(frozen=True)
class Decoding:
    """What the words depend on besides the audio and the model, so it names a run's checkpoints too."""

    compute_type: str = "int8"
    """The precision of the model's weights while decoding."""
    batch_size: int = 8
    """Pieces finished together: the stretches between their words that are recognised again share windows
    (half as many windows as batches of four took, each as dear as a piece's), and a stopped run keeps them
    as one."""


@dataclass(frozen=True)
class Sharing:
    """How the model shares out the cores and the memory of the machine. The transcript is the same with any figures."""

    workers: int
    """Passes of the model that run at once."""
    threads: int
    """CPU threads of each pass."""
    pieces: int
    """The most pieces heard at once, over all passes: hearing one takes memory in the measure of the model."""
    cores: int
    """The cores that all of a transcription's work shares out: its passes, and what runs beside them."""


PIECES_A_PASS = 2
"""The most pieces one pass hears: on two cores, for five minutes of speech, passes of four took 10.3 s
and 950 MB at the most, of two 10.7 s and 660 MB, of one 11.5 s and 470 MB."""


def sharing_for(cores: int, room: int, decoding: Decoding = Decoding()) -> Sharing:
    """The sharing for `cores` cores and memory for `room` pieces: as many passes side by side as a batch has
    pieces, up to one per core, each on one thread unless cores are left over. A pass's search for words
    gains nothing from a second thread, and its hearing of the audio gains less than another pass on
    another core gives: on two cores two passes of one thread took 8.5 s for five minutes of speech where
    one of two took 13 s, and on fifteen eight of one took 4.4 s where four of three took 5.3 s."""
    workers = max(1, min(cores, decoding.batch_size, room))
    pieces = max(1, min(decoding.batch_size, room, workers * PIECES_A_PASS))
    return Sharing(workers, max(1, min(cores // workers, 4)), pieces, max(1, cores))


def pieces_that_fit(model: Path, meminfo: Path = Path("/proc/meminfo")) -> int:
    """How many pieces may be heard at once in half the memory the machine has free: each takes about half
    the model's size (75 MB for "base", whose file holds 145 MB)."""
    free = next((int(line.split()[1]) * 1024 for line in meminfo.read_text().splitlines() if line.startswith("MemAvailable:")), 0)
    return free // 2 // max(1, (model / "model.bin").stat().st_size // 2)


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


@dataclass(frozen=True)
class Heard:
    """Clips as the model heard them: its encoding of each (one window long), and each clip's length in seconds."""

    encoded: ctranslate2.StorageView
    durations: tuple[float, ...]


class Recogniser:
    """One faster-whisper model on the CPU, loaded once and used for any number of transcriptions."""

    def __init__(self, model_name: str, decoding: Decoding = Decoding(), on_step: OnStep = lambda stage, done, total: None,
                 sharing: Sharing | None = None):
        folder = obtain_model(model_name, on_step=on_step)
        self.model_name = model_name
        self.decoding = decoding
        self.sharing = sharing or sharing_for(len(os.sched_getaffinity(0)), pieces_that_fit(folder), decoding)
        self.cores = Cores(self.sharing.cores)
        """Held by every pass of the model and by the work beside it, so that it never runs more threads than there are cores."""
        self._model = WhisperModel(str(folder), device="cpu", compute_type=decoding.compute_type,
                                   cpu_threads=self.sharing.threads, num_workers=self.sharing.workers)
        self._model.feature_extractor.mel_filters = _SummedInOneOrder(self._model.feature_extractor.mel_filters)

    def hear(self, clips: Sequence[numpy.ndarray]) -> Heard:
        """The clips of samples (at most a window long each) heard in one pass, each as if alone."""
        extract = self._model.feature_extractor
        features = numpy.stack([pad_or_trim(extract(clip)[..., :-1], extract.nb_max_frames) for clip in clips])
        return Heard(self._model.encode(features), tuple(len(clip) / SAMPLE_RATE for clip in clips))

    def language(self, heard: Heard) -> str:
        """The language spoken in the first clip heard."""
        if not self._model.model.is_multilingual:
            return "en"
        return self._model.model.detect_language(_first(heard.encoded))[0][0][0][2:-2]

    def words(self, heard: Heard, language: str) -> list[list[Word]]:
        """The words of each clip heard, in seconds from its start, all searched for in one pass.

        Words keep the recogniser's leading space, which tells a new word from the rest of one.
        """
        model = self._model
        try:
            tokenizer = Tokenizer(model.hf_tokenizer, model.model.is_multilingual, task="transcribe",
                                  language=language if model.model.is_multilingual else "en")
        except ValueError as failure:
            raise EngineError(f"Cannot transcribe: {failure}") from None
        prompt = model.get_prompt(tokenizer, tokenizer.encode(VERBATIM_PROMPT), without_timestamps=True)
        results = model.model.generate(heard.encoded, [prompt] * len(heard.durations), beam_size=_BEAMS,
                                       max_length=model.max_length, suppress_blank=True,
                                       suppress_tokens=get_suppressed_tokens(tokenizer, [-1]))
        encoded = numpy.asarray(heard.encoded)
        return [self._timed(tokenizer, encoded[i: i + 1], result.sequences_ids[0], duration)
                for i, (duration, result) in enumerate(zip(heard.durations, results, strict=True))]

    def _timed(self, tokenizer: Tokenizer, encoded: numpy.ndarray, tokens: list[int], duration: float) -> list[Word]:
        """The words of one clip's tokens, timed on their own: timing several clips at once rounds differently."""
        segment = [{"seek": 0, "start": 0.0, "end": duration, "tokens": tokens}]
        size = int(math.ceil(duration) * self._model.frames_per_second)
        self._model.add_word_timestamps([segment], tokenizer, ctranslate2.StorageView.from_array(numpy.ascontiguousarray(encoded)),
                                        [size], _OPENING, _CLOSING, 0.0)
        return [Word(w["word"], _within(w["start"], duration), _within(w["end"], duration), round(float(w["probability"]), 4))
                for w in segment[0].get("words", ()) if 0 <= (w["start"] + w["end"]) / 2 < duration]


def _first(encoded: ctranslate2.StorageView) -> ctranslate2.StorageView:
    return ctranslate2.StorageView.from_array(numpy.ascontiguousarray(numpy.asarray(encoded)[:1]))


def _within(value: float, duration: float) -> float:
    return round(float(min(max(value, 0.0), duration)), 3)


@functools.lru_cache(maxsize=1)
def recogniser(model_name: str) -> Recogniser:
    """The recogniser of a model, kept loaded until another model is asked for."""
    return Recogniser(model_name)
