"""A long talk of real read speech, as an MP3: the recordings of the pocketsphinx-testdata package read
in turn, round after round, parted by pauses of 0.4 to 3 s, and silence after the last recording that
fits whole. Made once per length and kept under build/."""

import os
import subprocess
from collections.abc import Iterator
from pathlib import Path

import numpy as np

from recorded_speech import RATE, recordings, samples

MEDIA = Path(__file__).resolve().parents[1] / "build" / "talk-media"
SHORTEST_PAUSE, LONGEST_PAUSE = 0.4, 3.0


def _read(minutes: float) -> Iterator[tuple[np.ndarray, str]]:
    """The recordings read in the talk with the pause after each, and what each says: as many as fit whole."""
    said = recordings()
    voices = [(samples(path) * 32767).astype("<i2") for path, _ in said]
    generator = np.random.default_rng(7)
    left = round(minutes * 60 * RATE)
    while True:
        for voice, (_, text) in zip(voices, said, strict=True):
            pause = np.zeros(round(generator.uniform(SHORTEST_PAUSE, LONGEST_PAUSE) * RATE), dtype="<i2")
            if len(voice) > left:
                return
            left -= len(voice) + len(pause)
            yield np.concatenate((voice, pause[: max(0, len(pause) + left)])), text


def recorded_talk(minutes: float) -> Path:
    """`minutes` of the talk; the same length is the same file, every run."""
    target = MEDIA / f"talk-of-{minutes:g}min.mp3"
    if target.exists():
        return target
    MEDIA.mkdir(parents=True, exist_ok=True)
    partial = target.with_suffix(".partial.mp3")
    left = round(minutes * 60 * RATE)
    encoder = subprocess.Popen(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "s16le",
                                "-ar", str(RATE), "-ac", "1", "-i", "-", "-c:a", "libmp3lame", "-b:a", "64k", str(partial)],
                               stdin=subprocess.PIPE)
    with encoder.stdin:
        for part, _ in _read(minutes):
            encoder.stdin.write(part.tobytes())
            left -= len(part)
        encoder.stdin.write(np.zeros(left, dtype="<i2").tobytes())
    if encoder.wait() != 0:
        raise RuntimeError(f"ffmpeg could not encode {target.name}")
    os.replace(partial, target)
    return target


def said_in_talk(minutes: float) -> str:
    """The words of the talk of that length, in lower case without punctuation."""
    return " ".join(text for _, text in _read(minutes))
