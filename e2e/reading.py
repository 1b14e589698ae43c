"""Read sentences from the pocketsphinx recordings, made into files a transcription decodes in batches of
pieces, so that it reports progress before it ends and can be caught while it runs."""

import subprocess
from pathlib import Path

import numpy as np

from generated_media import write_wav
from recorded_speech import RATE, recordings, samples

SPOKEN = ("dashwood", "ill-disposed", "cold-hearted", "respectable", "himself", "spades")
"""Words said in every such file, which a whole transcript holds."""


ROUNDS = 7
"""Rounds of a file that a transcription finishes in two batches, the second long enough to be caught while it runs."""


def reading_file(path: Path) -> Path:
    """`ROUNDS` times two runs of read sentences, 16 s each, parted by long pauses: two pieces a round."""
    said = {recording.stem[-4:]: recording for recording, _ in recordings()}

    def run_of(*names: str) -> list[np.ndarray]:
        short = np.zeros(int(0.3 * RATE), dtype=np.float32)
        return [part for name in names for part in (samples(said[name]), short)][:-1]

    pause = np.zeros(int(1.5 * RATE), dtype=np.float32)
    one = [*run_of("0870", "0880", "0890"), pause, *run_of("0920", "0930", "005", "002")]
    audio = np.concatenate([part for _ in range(ROUNDS) for part in (*one, pause)][:-1])
    return write_wav(path, audio * 32767, RATE)


def workers(media: Path) -> list[str]:
    """The transcription programs working on `media` (not the decoders they start)."""
    return subprocess.run(["pgrep", "-f", f"transcribe.py {media}"], capture_output=True, text=True).stdout.split()


def spoken_text(words: list[dict]) -> str:
    return " ".join(w["word"] for w in words).lower()
