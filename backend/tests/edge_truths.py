"""Word edges measured against edges known by construction: espeak-ng's continuous speech, with its own
word events."""

import difflib
import re
import subprocess
from collections.abc import Sequence
from dataclasses import dataclass, field
from pathlib import Path

import numpy as np

from generated_media import write_wav
from recorded_speech import RATE
from spoken_words import SpokenWord, spoken

SENTENCES = (
    "The quick brown fox jumps over the lazy dog and then runs away into the dark forest.",
    "She sells sea shells by the sea shore every single morning before breakfast.",
    "We talked about editing video by changing the words of its transcript instead of the timeline.",
    "My friend bought a bright red bicycle last week, but he rarely rides it to work.",
    "Nobody expected the meeting to last longer than an hour, yet it went on until midnight.",
    "Please remember to bring your notebook, a pencil and something warm to drink.",
    "The old man looked at the river for a long time without saying anything at all.",
    "Good morning everyone, welcome back to another episode of our little show about cooking.",
    "Several families moved into the valley when the railway finally reached the town.",
    "If you listen carefully you can hear the birds singing in the garden behind the house.",
    "Most of the letters were written by hand and signed with a small drawing of a cat.",
    "Our neighbours painted their fence yellow, which surprised everybody living on the street.",
)


def _plain(text: str) -> list[str]:
    return re.sub(r"[^a-z' ]", " ", text.lower().replace("-", " ")).split()


@dataclass
class EdgeErrors:
    """Signed errors in seconds (found minus true) of the edges inside speech and of those at pauses."""

    inner_starts: list[float] = field(default_factory=list)
    inner_ends: list[float] = field(default_factory=list)
    pause_starts: list[float] = field(default_factory=list)
    pause_ends: list[float] = field(default_factory=list)

    def add(self, other: "EdgeErrors") -> None:
        for name in ("inner_starts", "inner_ends", "pause_starts", "pause_ends"):
            getattr(self, name).extend(getattr(other, name))


def describe(errors: Sequence[float]) -> str:
    if not len(errors):
        return "none"
    size = np.abs(np.array(errors)) * 1000
    return (f"median {np.median(size):.1f} ms, p95 {np.percentile(size, 95):.0f} ms, {np.mean(size <= 50) * 100:.0f} % within 50 ms, "
            f"bias {np.mean(errors) * 1000:+.1f} ms (n={len(size)})")


def matched(words: Sequence, truths: Sequence[SpokenWord]) -> list[tuple[SpokenWord, tuple[int, int]]]:
    """Each true word with the first and last of the recognised words (with `.word`) that say it, where
    the recogniser gave all of its text."""
    said = [(index, word) for index, truth in enumerate(truths) for word in _plain(truth.text)]
    heard = [(index, word) for index, w in enumerate(words) for word in _plain(w.word)]
    matcher = difflib.SequenceMatcher(a=[w for _, w in said], b=[w for _, w in heard], autojunk=False)
    found: dict[int, list[int]] = {}
    for block in matcher.get_matching_blocks():
        for k in range(block.size):
            found.setdefault(said[block.a + k][0], []).append(heard[block.b + k][0])
    return [(truth, (found[i][0], found[i][-1])) for i, truth in enumerate(truths)
            if len(found.get(i, [])) == len(_plain(truth.text))]


def errors_against(words: Sequence, truths: Sequence[SpokenWord], offset: float = 0.0) -> EdgeErrors:
    """The edge errors of recognised words (with `.word`, `.start`, `.end`) against true words said
    from `offset` seconds on; a true word whose text the recogniser did not give is left out."""
    errors = EdgeErrors()
    for truth, (first, last) in matched(words, truths):
        start, end = words[first].start - offset - truth.start, words[last].end - offset - truth.end
        (errors.pause_starts if truth.pause_before else errors.inner_starts).append(start)
        (errors.pause_ends if truth.pause_after else errors.inner_ends).append(end)
    return errors


def espeak_speech(folder: Path, sentences: Sequence[str] = SENTENCES, words_per_minute: int = 160,
                  lead: float = 0.5) -> tuple[Path, list[SpokenWord], str]:
    """The sentences said one after another by espeak-ng with a second between them, as a 16 kHz WAV,
    with every word's true edges in seconds of the file."""
    pieces, truths, position, texts = [], [], lead, []
    rate = 0
    for sentence in sentences:
        audio, rate, words = spoken(sentence, words_per_minute=words_per_minute)
        truths += [SpokenWord(w.text, w.start + position, w.end + position, w.pause_before, w.pause_after) for w in words]
        pieces.append(audio)
        position += len(audio) / rate + 1.0
        texts.append(sentence)
    gap = np.zeros(rate, dtype=np.int16)
    joined = np.concatenate([np.zeros(round(lead * rate), dtype=np.int16), *(p for piece in pieces for p in (piece, gap))])
    source = write_wav(folder / "espeak.wav", joined, rate)
    target = folder / "espeak16k.wav"
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", str(source), "-ar", str(RATE),
                    str(target)], check=True)
    return target, truths, " ".join(texts)
