"""How a script that runs long reports itself: one JSON line per step, on a file descriptor the caller
opened for it (the service's jobs read them; the host, which gives none, gets no lines).

Each line has `stage`; while a model is got ready, "downloading" (it is being fetched) or "converting"
(it is being made into the runtime's format), both with `done` and `total` (bytes, or percent of a
conversion).
"""

import json
import os
from collections.abc import Mapping
from typing import Any, TextIO

VARIABLE = "QUILLCUT_PROGRESS_FD"


class ProgressLines:
    """Writes the progress lines to the descriptor named in the environment, or nowhere."""

    def __init__(self, env: Mapping[str, str] = os.environ):
        descriptor = env.get(VARIABLE, "")
        self._out: TextIO | None = os.fdopen(int(descriptor), "w", encoding="utf-8") if descriptor.isdigit() else None

    def write(self, record: dict[str, Any]) -> None:
        if self._out:
            self._out.write(json.dumps(record) + "\n")
            self._out.flush()

    def stage(self, stage: str) -> None:
        self.write({"stage": stage})

    def step(self, stage: str, done: int, total: int) -> None:
        self.write({"stage": stage, "done": done, "total": total})
