"""The words of a batch of pieces: decoded in as many passes side by side as the recogniser runs at once,
made into editor words on their sound, the stretches of sound left without words recognised again, all
of the batch's together, and each piece's words aligned to its sound.

A batch's words depend on its pieces alone, whatever ran beside it, in how many passes and on how many cores.
"""

import threading
from collections.abc import Callable
from concurrent.futures import ThreadPoolExecutor
from dataclasses import replace

import numpy

from engine.base.errors import EngineError
from engine.speech import envelope, windows
from engine.speech.acoustic import THREADS as ALIGNER_THREADS
from engine.speech.aligner import Aligner
from engine.speech.editor_words import editor_words
from engine.speech.recognition import SAMPLE_RATE, Recogniser
from engine.speech.transcript import Word
from engine.speech.window_joins import inserted, untranscribed
from engine.speech.word_edges import refined

UNHEARD_CONFIDENCE = 0.5
"""A word with no sound under it is kept only when the recogniser is at least this sure of it."""


class Language:
    """The language of a run: given, or heard in its first piece with sound; the batches after that one
    wait for it once their audio is heard."""

    def __init__(self, known: str | None):
        self.value = known
        self.asked = bool(known)
        """Whether a batch has been given the telling of it."""
        self._told = threading.Event()
        if known:
            self._told.set()

    def tell(self, value: str | None) -> None:
        self.value = value
        self._told.set()

    def wait(self) -> str:
        self._told.wait()
        if not self.value:
            raise EngineError("Cannot transcribe: the language of the speech could not be told")
        return self.value


def recognised(recogniser: Recogniser, pieces: list[numpy.ndarray], sounding: list[int], language: Language,
               tells: bool, step_aside: Callable[[], None], aligners: Callable[[str], Aligner | None], rank: int) -> list[list[Word]]:
    """The finished words of each piece, in seconds from its start; only the pieces `sounding` are decoded,
    and with `tells` the first of them tells the language. `step_aside` is called once the passes that
    keep every core busy are done, before the stretches between words are recognised again in a pass
    of their own and each piece's words are aligned by the language's aligner (marked unaligned without
    one). All of it holds the recogniser's cores at `rank`, so that an earlier batch's goes first."""
    words: list[list[Word]] = [[] for _ in pieces]
    if not sounding:
        return words
    sharing = recogniser.sharing
    count = max(min(sharing.workers, len(sounding)), -(-len(sounding) // max(1, sharing.pieces // sharing.workers)))
    passes = [[pieces[i] for i in part] for part in numpy.array_split(sounding, count)]
    # The first pass is started first, so the passes waiting for the language it tells never hold it up.
    with ThreadPoolExecutor(count) as running:
        found = [piece for found in running.map(lambda n: _pass(recogniser, passes[n], language, tells and n == 0, rank), range(count))
                 for piece in found]
    step_aside()
    spoken = language.wait()
    levels = [envelope.levels(samples, SAMPLE_RATE) for samples in pieces]
    for i, raw in zip(sounding, found, strict=True):
        words[i] = refined(_heard(editor_words(raw), levels[i]), levels[i], 0.0)
    gaps = [(i, gap) for i in sounding for gap in untranscribed(words[i], levels[i], 0.0)]
    if gaps:
        starts = [int(a * SAMPLE_RATE) for _, (a, _) in gaps]
        shared, places = windows.shared([pieces[i][first: int(b * SAMPLE_RATE)] for (i, (_, b)), first in zip(gaps, starts, strict=True)],
                                        SAMPLE_RATE)
        with recogniser.cores.held(sharing.threads, rank):
            again = windows.given_back(recogniser.words(recogniser.hear(shared), spoken), places)
        for (i, gap), first, raw in zip(gaps, starts, again, strict=True):
            found_again = _heard(editor_words([shifted(w, first / SAMPLE_RATE) for w in raw]), levels[i])
            words[i] = refined(inserted(words[i], found_again, [gap]), levels[i], 0.0)
    aligner = aligners(spoken)
    if not aligner:
        return [[replace(w, unaligned=True) for w in piece] for piece in words]

    def aligned(i: int) -> list[Word]:
        with recogniser.cores.held(ALIGNER_THREADS, rank):
            return aligner.aligned(words[i], pieces[i], levels[i], 0.0)

    with ThreadPoolExecutor(len(sounding)) as aligning:
        for i, piece in zip(sounding, list(aligning.map(aligned, sounding)), strict=True):
            words[i] = piece
    return words


def _pass(recogniser: Recogniser, clips: list[numpy.ndarray], language: Language, tells: bool, rank: int) -> list[list[Word]]:
    """The words of pieces decoded together, in seconds from each one's start; the cores are let go
    while the pass waits for the language."""
    with recogniser.cores.held(recogniser.sharing.threads, rank):
        heard = recogniser.hear(clips)
        if tells:
            told = None
            try:
                told = recogniser.language(heard)
            finally:
                language.tell(told)
    spoken = language.wait()
    with recogniser.cores.held(recogniser.sharing.threads, rank):
        return recogniser.words(heard, spoken)


def _heard(words: list[Word], frame_levels: numpy.ndarray) -> list[Word]:
    """Drops the unsure words that have no sound at all under them: made up in a silence."""
    threshold = envelope.sound_threshold(frame_levels)

    def has_sound(word: Word) -> bool:
        first = max(0, int(word.start / envelope.FRAME))
        last = max(first + 1, int(numpy.ceil(word.end / envelope.FRAME)))
        return bool((frame_levels[first:last] >= threshold).any())

    return [w for w in words if w.confidence >= UNHEARD_CONFIDENCE or has_sound(w)]


def shifted(word: Word, seconds: float) -> Word:
    return replace(word, start=round(word.start + seconds, 3), end=round(word.end + seconds, 3))
