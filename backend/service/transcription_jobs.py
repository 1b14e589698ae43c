"""Whole transcriptions the service runs as jobs that report progress and can be cancelled.

Each job is its own transcribe.py process, the same program the host runs, so Cancel ends the work
at once (what the process finished stays in its checkpoints, and the next run continues from there)
and no job can hold the service's memory. Its progress lines are read as they come.

There is at most one running job per file and model: asking for another answers the running one,
so a page that was reloaded, or that opens the file again, follows that job instead of starting a
second process on the same work.
"""

import itertools
import json
import os
import threading
import time
from pathlib import Path
from typing import Any

from engine.speech.checkpoints import Checkpoints, default_folder
from engine.speech.transcription import checkpoint_key, finished_share
from service.script_process import ScriptProcess

SCRIPT = Path(__file__).resolve().parents[2] / "transcribe.py"
KEPT_JOBS = 8
"""Finished jobs kept for their callers to read; older ones are forgotten."""


class TranscriptionJob:
    def __init__(self, media: Path, model: str, language: str | None):
        self.media, self.model = media, model
        self.began = time.monotonic()
        self.stage = "loading"
        self.words: list[dict[str, Any]] = []
        self.done = self.duration = 0.0
        self._step: tuple[int, int] = (0, 0)
        """Done and in all of fetching or converting the model."""
        self.result: dict[str, Any] | None = None
        self.error = ""
        self._lock = threading.Lock()
        self._first: tuple[float, float] | None = None
        self._process = ScriptProcess([str(SCRIPT), str(media), model, language or "null"], self._take, self._ended)

    def _ended(self, code: int, output: str, errors: str) -> None:
        with self._lock:
            if self.stage == "cancelled":
                return
            if code == 0:
                self.result, self.stage = json.loads(output), "done"
            else:
                self.error, self.stage = errors.strip() or f"The transcription stopped with exit status {code}", "failed"

    def _take(self, line: dict[str, Any]) -> None:
        with self._lock:
            if self.stage == "cancelled":
                return
            self.stage = line["stage"]
            if self.stage in ("downloading", "converting"):
                self._step = (int(line["done"]), int(line["total"]))
            elif self.stage == "transcribing":
                self.done, self.duration = float(line["done"]), float(line["duration"])
                self.words.extend(line["words"])
                if self._first is None:
                    self._first = (time.monotonic(), self.fraction())

    def fraction(self) -> float:
        return min(1.0, self.done / self.duration) if self.duration > 0 else 0.0

    def _remaining(self) -> float | None:
        """Seconds left at the pace of this run so far (a resumed run's earlier work does not count)."""
        if self._first is None:
            return None
        since, at = self._first
        gained = self.fraction() - at
        return round((time.monotonic() - since) * (1 - self.fraction()) / gained, 1) if gained > 0 else None

    def _progress(self) -> float:
        if self.stage in ("downloading", "converting"):
            done, total = self._step
            return round(100 * done / total, 1) if total > 0 else 0.0
        return round(self.fraction() * 100 if self.stage != "done" else 100.0, 1)

    def summary(self) -> dict[str, Any]:
        """What a list of jobs tells of this one."""
        with self._lock:
            return {"file_path": str(self.media), "model": self.model, "stage": self.stage, "progress": self._progress()}

    def report(self, after: int) -> dict[str, Any]:
        with self._lock:
            return {
                "stage": self.stage,
                "progress": self._progress(),
                "elapsed": round(time.monotonic() - self.began, 1),
                "remaining": 0.0 if self.stage == "done" else self._remaining(),
                "word_count": len(self.words),
                "words": self.words[max(0, after):],
                "result": self.result,
                "error": self.error,
            }

    def cancel(self) -> None:
        with self._lock:
            if self.stage in ("done", "failed", "cancelled"):
                return
            self.stage = "cancelled"
        self._process.stop()

    @property
    def finished(self) -> bool:
        return self.stage in ("done", "failed", "cancelled")


def _same_file(media: Path) -> str:
    return os.path.realpath(media)


class TranscriptionJobs:
    """The jobs of this service, by id, and the checkpoints their runs leave."""

    def __init__(self, checkpoints: Checkpoints | None = None) -> None:
        self._ids = itertools.count(1)
        self._jobs: dict[int, TranscriptionJob] = {}
        self._lock = threading.Lock()
        self.checkpoints = checkpoints or Checkpoints(default_folder())

    def start(self, media: Path, model: str, language: str | None) -> tuple[int, bool]:
        """The id of the job transcribing the file with the model, and whether it was already running."""
        with self._lock:
            running = self._running(media, model)
            if running is not None:
                return running, True
            # Started under the lock, so that two requests at once cannot both start a process.
            job_id, job = next(self._ids), TranscriptionJob(media, model, language)
            self._jobs[job_id] = job
            finished = [i for i, j in self._jobs.items() if j.finished]
            for old in finished[: max(0, len(finished) - KEPT_JOBS)]:
                del self._jobs[old]
        return job_id, False

    def _running(self, media: Path, model: str) -> int | None:
        file = _same_file(media)
        return next((i for i, j in self._jobs.items() if not j.finished and j.model == model and _same_file(j.media) == file), None)

    def get(self, job_id: int) -> TranscriptionJob | None:
        with self._lock:
            return self._jobs.get(job_id)

    def listed(self) -> list[tuple[int, TranscriptionJob]]:
        """Every job the service still knows, oldest first."""
        with self._lock:
            return list(self._jobs.items())

    def finished_share(self, media: Path, model: str) -> float:
        """How much of the file a transcription with the model has finished and kept, 0 to 1."""
        return finished_share(self.checkpoints, media, model)

    def discard(self, media: Path, model: str) -> None:
        """Stops a running transcription of the file with the model and forgets what it finished."""
        with self._lock:
            running = self._running(media, model)
            job = self._jobs[running] if running is not None else None
        if job is not None:
            job.cancel()
        self.checkpoints.discard(checkpoint_key(media.absolute(), model))

    def cancel_all(self) -> None:
        """Stops every running job; what each finished stays in its checkpoints."""
        with self._lock:
            running = [job for job in self._jobs.values() if not job.finished]
        for job in running:
            job.cancel()
