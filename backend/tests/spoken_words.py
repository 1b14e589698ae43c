"""Speech from espeak-ng's library with the time of every word known by construction: its synthesis
callback reports the sample at which it sets each word's first sound going.

A word ends where the next one starts, unless a pause lies between them; then it ends where its
sound sinks into that pause. espeak-ng's pauses are digital near-silence, so they are found exactly.
"""

import ctypes
import functools
import re
from dataclasses import dataclass

import numpy as np

_WORD_EVENT, _LIST_END = 1, 0
_RATE, _WORD_GAP = 1, 7
_SYNCHRONOUS = 0x02
PAUSE_LEVEL = 1e-3
"""Samples (as a share of full scale) below this in espeak-ng's output are its pauses."""
SHORTEST_PAUSE = 0.03
"""Seconds of near-silence that count as a pause between words, as the edge refinement counts it."""
JOINED = 0.015
"""A word begins this soon after a pause at most when the pause parts it from the word before: a
fricative or a voiced consonant rises out of silence over about so long."""


class _Event(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("unique_identifier", ctypes.c_uint), ("text_position", ctypes.c_int),
                ("length", ctypes.c_int), ("audio_position", ctypes.c_int), ("sample", ctypes.c_int),
                ("user_data", ctypes.c_void_p), ("id", ctypes.c_int64)]


_CALLBACK = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(ctypes.c_short), ctypes.c_int, ctypes.POINTER(_Event))


@dataclass(frozen=True)
class SpokenWord:
    text: str
    """The word, or the few words that espeak-ng says as one (their edges inside are not known)."""
    start: float
    end: float
    pause_before: bool
    """Whether a pause (or the start of the speech) comes before the word."""
    pause_after: bool


@functools.cache
def _library() -> tuple[ctypes.CDLL, int, list]:
    library = ctypes.CDLL("libespeak-ng.so.1")
    received: list = []

    @_CALLBACK
    def collect(wave, count, events):
        if wave and count > 0:
            received.append(("audio", np.ctypeslib.as_array(wave, (count,)).copy()))
        index = 0
        while events[index].type != _LIST_END:
            if events[index].type == _WORD_EVENT:
                received.append(("word", (events[index].sample, events[index].text_position, events[index].length)))
            index += 1
        return 0

    rate = library.espeak_Initialize(_SYNCHRONOUS, 0, None, 0)
    library.espeak_SetSynthCallback(collect)
    library.espeak_Synth.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_void_p, ctypes.c_void_p]
    # The callback must outlive every synthesis.
    return library, rate, [received, collect]


def synthesised(text: str, voice: str = "en-us", words_per_minute: int = 160,
                word_gap: int = 0) -> tuple[np.ndarray, int, list[tuple[int, str]]]:
    """espeak-ng's samples of `text`, its rate and each word's first sample with the word's text;
    `word_gap` puts that many tens of milliseconds of silence between words."""
    library, rate, (received, _) = _library()
    received.clear()
    library.espeak_SetVoiceByName(voice.encode())
    library.espeak_SetParameter(_RATE, words_per_minute, 0)
    library.espeak_SetParameter(_WORD_GAP, word_gap, 0)
    encoded = text.encode()
    library.espeak_Synth(encoded, len(encoded) + 1, 0, 1, 0, 0, None, None)
    library.espeak_Synchronize()
    samples = np.concatenate([data for kind, data in received if kind == "audio"])
    # Text positions count characters from 1. A word event may stand for several words said as one
    # ("of the"): it takes the text up to the next event. Events of no length mark clause breaks.
    marks = [(data[0], data[1] - 1) for kind, data in received if kind == "word" and data[2] > 0]
    ends = [position for _, position in marks[1:]] + [len(text)]
    words = [(sample, text[position:end].strip()) for (sample, position), end in zip(marks, ends, strict=True)]
    return samples, rate, words


def pauses(samples: np.ndarray, rate: int) -> list[tuple[int, int]]:
    """Runs [first, after) of near-silent samples at least a pause long, the speech's two ends included."""
    quiet = np.abs(samples.astype(np.float64)) < PAUSE_LEVEL * 32767
    edges = np.flatnonzero(np.diff(np.concatenate(([0], quiet.astype(np.int8), [0]))))
    runs = [(int(a), int(b)) for a, b in zip(edges[::2], edges[1::2], strict=True)]
    return [(a, b) for a, b in runs if b - a >= SHORTEST_PAUSE * rate or a == 0 or b == len(samples)]


def spoken(text: str, voice: str = "en-us", words_per_minute: int = 160) -> tuple[np.ndarray, int, list[SpokenWord]]:
    """espeak-ng's speech of `text` without its leading and trailing silence, its rate and its words with their true edges."""
    samples, rate, events = synthesised(text, voice, words_per_minute)
    runs = pauses(samples, rate)
    first = runs[0][1] if runs and runs[0][0] == 0 else 0
    last = runs[-1][0] if runs and runs[-1][1] == len(samples) else len(samples)
    inner = [(a, b) for a, b in runs if first < a and b < last]
    # A word whose first sound is a stop's closure starts where the closure's silence ends, and the word before ends where it began.
    starts = [next((b for a, b in inner if a <= sample < b), max(first, sample)) for sample, _ in events]
    words: list[SpokenWord] = []
    for index, (start, (_, word)) in enumerate(zip(starts, events, strict=True)):
        following = starts[index + 1] if index + 1 < len(starts) else last
        # Only the silence the next word starts from ends a word: one inside it is a stop's closure.
        pause = next(((a, b) for a, b in inner if start < a < following and following - b <= JOINED * rate), None)
        end = pause[0] if pause else following
        pause_before = index == 0 or words[-1].pause_after
        words.append(SpokenWord(word, (start - first) / rate, (end - first) / rate, pause_before,
                                pause is not None or index + 1 == len(starts)))
    return samples[first:last], rate, words


def plain(text: str) -> str:
    return re.sub(r"[^a-z']", "", text.lower())
