"""How a transcription reports itself while it runs: one JSON line per step, on a file descriptor the
caller opened for it (the service's job reads them; the host, which gives none, gets no lines).

Each line has `stage`: "loading" (the model is being loaded), "downloading" (it is being fetched) or
"converting" (it is being made into the recogniser's format), both with `done` and `total` (bytes, or
percent of a conversion), or "transcribing" with `done` and `duration` (seconds of media), `elapsed`
(seconds) and `words` (the words finished in that step).
"""

import json
import os
from collections.abc import Mapping
from typing import Any, TextIO

from engine.speech.transcription import Progress

VARIABLE = "QUILLCUT_PROGRESS_FD"


class ProgressLines:
    """Writes the progress lines to the descriptor named in the environment, or nowhere."""

    def __init__(self, env: Mapping[str, str] = os.environ):
        descriptor = env.get(VARIABLE, "")
        self._out: TextIO | None = os.fdopen(int(descriptor), "w", encoding="utf-8") if descriptor.isdigit() else None

    def _write(self, record: dict[str, Any]) -> None:
        if self._out:
            self._out.write(json.dumps(record) + "\n")
            self._out.flush()

    def stage(self, stage: str) -> None:
        self._write({"stage": stage})

    def step(self, stage: str, done: int, total: int) -> None:
        self._write({"stage": stage, "done": done, "total": total})

    def progress(self, progress: Progress) -> None:
        self._write({"stage": "transcribing", "done": round(progress.done, 3), "duration": round(progress.duration, 3),
                     "elapsed": round(progress.elapsed, 3), "words": [w.as_record() for w in progress.words]})
