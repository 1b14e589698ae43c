"""One file through the batch: transcribe, trim pauses, cut fillers, export, captions, project.

Everything is made in a work folder inside the output folder and moved into place only when the
whole file has succeeded, so each output is whole or absent; a record of the finished work, written
last, lets a rerun skip the file while its source and the options stay the same.
"""

import json
import os
import tempfile
import time
from collections.abc import Callable
from dataclasses import dataclass
from datetime import UTC, datetime
from pathlib import Path, PurePosixPath

from batch.options import BatchOptions
from batch.transcription import transcribe
from engine.ai import filler_rules
from engine.audio.analysis import find_pauses
from engine.base.errors import EngineError
from engine.edit.project_file import EXTENSION, Project, TrimGroup, all_cuts, write_project
from engine.edit.silence_trim import trim_cuts
from engine.export.captions import write_srt, write_vtt
from engine.export.edit_outputs import Edit, word_cuts
from engine.export.job import export_job
from engine.export.render import export
from engine.media.outputs import write_text_atomically
from engine.media.probe import media_info

STATE_FOLDER = ".quillcut-batch"
"""Inside the output folder: the records of finished files and the work folders of running ones."""

Report = Callable[[str, float], None]
"""Called with the step under way and the share of the file done, 0 to 1."""

_CAPTION_WRITERS = {"srt": write_srt, "vtt": write_vtt}


@dataclass(frozen=True)
class FileTask:
    source: Path
    name: PurePosixPath
    """The outputs' name inside the output folder, without an extension."""
    output: Path
    """The output folder."""
    options: BatchOptions


@dataclass(frozen=True)
class Outcome:
    name: str
    status: str
    """"done", "skipped" (finished by an earlier run), "failed" or "stopped"."""
    detail: str
    """The files written, or the reason for a failure, on one line."""
    seconds: float = 0.0


def targets(task: FileTask) -> dict[str, Path]:
    """Each output's final path, by kind."""
    base = task.output / task.name
    found = {"project": base.with_name(base.name + EXTENSION), "transcript": base.with_name(base.name + ".txt")}
    if task.options.export:
        found["export"] = base.with_name(f"{base.name}_edited.{task.options.export.format}")
    for kind in task.options.captions:
        found[kind] = base.with_name(f"{base.name}.{kind}")
    return found


def _record_path(task: FileTask) -> Path:
    return task.output / STATE_FOLDER / f"{task.name}.json"


def _record(task: FileTask) -> dict:
    status = task.source.stat()
    return {"source": str(task.source.resolve()), "size": status.st_size, "modified_ns": status.st_mtime_ns,
            "options": task.options.fingerprint(), "outputs": sorted(p.name for p in targets(task).values())}


def finished(task: FileTask) -> bool:
    """Whether an earlier run made every output from this very source with these options."""
    try:
        written = json.loads(_record_path(task).read_text(encoding="utf-8"))
    except (OSError, ValueError):
        return False
    return written == _record(task) and all(path.is_file() for path in targets(task).values())


def _edit(task: FileTask, transcript: dict, duration: float, report: Report) -> Project:
    options = task.options
    words = transcript["words"]
    groups: tuple[TrimGroup, ...] = ()
    if options.trim:
        report("Finding pauses", 0.6)
        found = tuple(find_pauses(task.source.absolute(), options.trim.min_silence_ms, options.trim.silence_db))
        groups = (TrimGroup(found, options.trim, tuple(trim_cuts(found, options.trim, duration))),)
    fillers = []
    if options.remove_fillers:
        fillers = filler_rules.detect(list(enumerate(str(w["word"]) for w in words)), options.filler_words)
    return Project(task.source, transcript, options.model, tuple(word_cuts(words, [f.index for f in fillers])), groups)


def _write(task: FileTask, project: Project, duration: float, work: Path, report: Report) -> dict[str, Path]:
    """Every output of the file, made in `work`; answers them by kind."""
    options = task.options
    words = project.transcript["words"]
    edit = Edit(duration, tuple(all_cuts(project)))
    staged = {kind: work / path.name for kind, path in targets(task).items()}
    write_project(staged["project"], project, datetime.now(UTC).isoformat(timespec="milliseconds"))
    write_text_atomically(staged["transcript"], edit.kept_text(words))
    for kind in options.captions:
        write_text_atomically(staged[kind], _CAPTION_WRITERS[kind](edit.output_cues(words)))
    if options.export:
        chosen = options.export
        report("Exporting", 0.65)
        job = export_job(
            task.source, staged["export"], edit.kept, mode=chosen.mode,
            resolution=chosen.resolution, format=chosen.format, enhance=chosen.enhance_audio,
            loudness_target=chosen.loudness_target, captions="burn-in" if chosen.burn_captions else "none",
            words=words, deleted=tuple(edit.deleted(words)),
        )
        export(job, lambda fraction: report("Exporting", 0.65 + 0.3 * fraction))
    return staged


def _make(task: FileTask, report: Report) -> list[Path]:
    final = targets(task)
    source = task.source.resolve()
    if any(path.resolve() == source for path in final.values()):
        raise EngineError(f"An output would replace the source itself: {task.source}")
    record = _record_path(task)
    record.parent.mkdir(parents=True, exist_ok=True)
    report("Reading", 0.0)
    duration = media_info(task.source).duration
    report("Transcribing", 0.02)
    transcript = transcribe(task.source, task.options.model, task.options.language,
                            lambda share: report("Transcribing", 0.02 + 0.58 * min(share, 1.0)))
    project = _edit(task, transcript, duration, report)
    with tempfile.TemporaryDirectory(prefix="work-", dir=task.output / STATE_FOLDER) as work:
        staged = _write(task, project, duration, Path(work), report)
        report("Writing", 0.97)
        for kind, path in staged.items():
            final[kind].parent.mkdir(parents=True, exist_ok=True)
            os.replace(path, final[kind])
    write_text_atomically(record, json.dumps(_record(task)))
    return list(final.values())


def failed(name: str, failure: BaseException, seconds: float = 0.0) -> Outcome:
    """The outcome of a file that failed: its reason on one line, named by kind unless it is a plain reason."""
    reason = str(failure) if isinstance(failure, EngineError) else f"{type(failure).__name__}: {failure}"
    return Outcome(name, "failed", " ".join(reason.split()), seconds)


def process(task: FileTask, report: Report = lambda step, fraction: None) -> Outcome:
    """Makes one file's outputs; any failure becomes the file's outcome, so the batch goes on."""
    started = time.monotonic()
    name = str(task.name)
    try:
        written = _make(task, report)
    except Exception as failure:  # noqa: BLE001 - one file's fault of any kind must not stop the batch
        return failed(name, failure, time.monotonic() - started)
    report("Done", 1.0)
    return Outcome(name, "done", ", ".join(path.name for path in written), time.monotonic() - started)
