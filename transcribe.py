"""Transcribes a media file into words with timings: `transcribe.py MEDIA MODEL [LANGUAGE]`.

Prints one JSON transcript ({words, segments, language}) for the host, or the reason on standard error.
A run that is stopped keeps what it finished, and running it again continues from there. With the
environment variable QUILLCUT_PROGRESS_FD naming an open descriptor, it reports its progress there.
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent / "backend"))

from engine.base.script import optional, run  # noqa: E402
from engine.speech.checkpoints import Checkpoints, default_folder  # noqa: E402
from engine.speech.progress import TranscriptionLines  # noqa: E402
from engine.speech.recognition import Recogniser  # noqa: E402 - the engine is found through the path set above
from engine.speech.transcription import TranscriptionRun  # noqa: E402


def transcribe(media_path: str, model_name: str, language: str = "null") -> dict:
    lines = TranscriptionLines()
    lines.stage("loading")
    model = Recogniser(model_name, on_step=lines.step)
    return TranscriptionRun(model, Checkpoints(default_folder()), lines.progress).transcribe(media_path, optional(language)).as_record()


if __name__ == "__main__":
    sys.exit(run(transcribe, sys.argv[1:]))
