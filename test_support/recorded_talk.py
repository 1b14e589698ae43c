"""A long talk of real read speech, as an MP3: the recordings of the pocketsphinx-testdata package read
in turn, round after round, parted by pauses of 0.4 to 3 s. Made once per length and kept under build/."""

import os
import subprocess
from pathlib import Path

import numpy as np

from recorded_speech import RATE, recordings, samples

MEDIA = Path(__file__).resolve().parents[1] / "build" / "talk-media"
SHORTEST_PAUSE, LONGEST_PAUSE = 0.4, 3.0


def recorded_talk(minutes: float) -> Path:
    """`minutes` of the talk; the same length is the same file, every run."""
    target = MEDIA / f"talk-{minutes:g}min.mp3"
    if target.exists():
        return target
    MEDIA.mkdir(parents=True, exist_ok=True)
    partial = target.with_suffix(".partial.mp3")
    voices = [(samples(path) * 32767).astype("<i2") for path, _ in recordings()]
    generator = np.random.default_rng(7)
    left = round(minutes * 60 * RATE)
    encoder = subprocess.Popen(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "s16le",
                                "-ar", str(RATE), "-ac", "1", "-i", "-", "-c:a", "libmp3lame", "-b:a", "64k", str(partial)],
                               stdin=subprocess.PIPE)
    with encoder.stdin:
        while left > 0:
            for voice in voices:
                pause = np.zeros(round(generator.uniform(SHORTEST_PAUSE, LONGEST_PAUSE) * RATE), dtype="<i2")
                for part in (voice, pause):
                    taken = part[:left]
                    encoder.stdin.write(taken.tobytes())
                    left -= len(taken)
    if encoder.wait() != 0:
        raise RuntimeError(f"ffmpeg could not encode {target.name}")
    os.replace(partial, target)
    return target
