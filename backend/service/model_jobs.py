"""Local language models made ready by the service as jobs that report progress and can be cancelled.

Each job is a run of model_inventory.py, the script the set-up runs too, in its own process: Cancel
ends the download or the conversion at once. A download stopped half-way goes on from where it was
the next time; a conversion stopped half-way leaves nothing that looks like a model. There is at most
one running job per model: asking for another answers the running one.
"""

import itertools
import threading
from pathlib import Path
from typing import Any

from service.script_process import ScriptProcess

SCRIPT = Path(__file__).resolve().parents[1] / "model_inventory.py"
KEPT_JOBS = 8
"""Finished jobs kept for their callers to read; older ones are forgotten."""
FINISHED = ("done", "failed", "cancelled")


class ModelJob:
    def __init__(self, model: str):
        self.model = model
        self.stage = "starting"
        self._step = (0, 0)
        self.error = ""
        self._lock = threading.Lock()
        self._process = ScriptProcess([str(SCRIPT), "ensure_language_model", model], self._take, self._ended)

    def _take(self, line: dict[str, Any]) -> None:
        with self._lock:
            if self.stage not in FINISHED:
                self.stage, self._step = line["stage"], (int(line["done"]), int(line["total"]))

    def _ended(self, code: int, _output: str, errors: str) -> None:
        with self._lock:
            if self.stage == "cancelled":
                return
            if code == 0:
                self.stage = "done"
            else:
                self.error, self.stage = errors.strip() or f"Getting the model ready stopped with exit status {code}", "failed"

    def report(self) -> dict[str, Any]:
        with self._lock:
            done, total = self._step
            progress = 100.0 if self.stage == "done" else round(100 * done / total, 1) if total > 0 else 0.0
            return {"model": self.model, "stage": self.stage, "progress": progress, "error": self.error}

    def cancel(self) -> None:
        with self._lock:
            if self.stage in FINISHED:
                return
            self.stage = "cancelled"
        self._process.stop()

    @property
    def finished(self) -> bool:
        return self.stage in FINISHED


class ModelJobs:
    """The jobs of this service, by id."""

    def __init__(self) -> None:
        self._ids = itertools.count(1)
        self._jobs: dict[int, ModelJob] = {}
        self._lock = threading.Lock()

    def start(self, model: str) -> tuple[int, bool]:
        """The id of the job getting the model ready, and whether it was already running."""
        with self._lock:
            running = next((i for i, job in self._jobs.items() if not job.finished and job.model == model), None)
            if running is not None:
                return running, True
            job_id = next(self._ids)
            self._jobs[job_id] = ModelJob(model)
            finished = [i for i, job in self._jobs.items() if job.finished]
            for old in finished[: max(0, len(finished) - KEPT_JOBS)]:
                del self._jobs[old]
        return job_id, False

    def get(self, job_id: int) -> ModelJob | None:
        with self._lock:
            return self._jobs.get(job_id)

    def cancel_all(self) -> None:
        with self._lock:
            running = [job for job in self._jobs.values() if not job.finished]
        for job in running:
            job.cancel()
