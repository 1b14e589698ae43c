"""Transcribes a media file into words with timings: `transcribe.py MEDIA MODEL [LANGUAGE]`.

Prints one JSON transcript ({words, segments, language}) for the host, or the reason on standard error.
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent / "backend"))

from engine.recognition import recogniser  # noqa: E402 - the engine is found through the path set above
from engine.script import optional, run  # noqa: E402


def transcribe(media_path: str, model_name: str, language: str = "null") -> dict:
    return recogniser(model_name).transcribe(media_path, optional(language)).as_record()


if __name__ == "__main__":
    sys.exit(run(transcribe, sys.argv[1:]))
