"""`quillcut-batch INPUT... --output DIR`: the editor's pipeline over whole folders of recordings."""

import argparse
import os
import shutil
import sys
from collections.abc import Sequence
from pathlib import Path

from batch.board import Board, summary
from batch.inputs import expand
from batch.options import BatchOptions, ExportOptions
from batch.pipeline import STATE_FOLDER, FileTask, Outcome, finished
from batch.runner import run_local, run_on_cluster
from engine.base.errors import EngineError
from engine.edit.silence_trim import TrimSettings
from engine.export.formats import FORMATS, RESOLUTIONS
from engine.speech.models import CATALOGUE, DEFAULT

LOUDNESS_TARGETS = (-14, -16, -23, -11, -9)
STOPPED_EXIT = 130
USAGE_EXIT = 2


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(
        prog="quillcut-batch",
        description="Transcribe and edit many recordings at once. Each file gets a project (.ruro) that opens in "
                    "the editor and its edited transcript (.txt); the step options add more.",
    )
    parser.add_argument("inputs", nargs="+", metavar="INPUT",
                        help="media files, folders (searched with their subfolders) or list files (.txt, .lst: one path a line)")
    parser.add_argument("--output", "-o", required=True, type=Path, metavar="DIR", help="folder for every output")
    run = parser.add_argument_group("where the work runs")
    run.add_argument("--workers", type=int, default=max(1, (os.cpu_count() or 1) // 2),
                     help="files worked on at once in the local process pool (default: %(default)s)")
    run.add_argument("--cluster", metavar="ADDRESS", help="run each file as a task on this Dask scheduler, e.g. tcp://host:8786")
    steps = parser.add_argument_group("transcription")
    steps.add_argument("--model", default=DEFAULT, choices=[model.name for model in CATALOGUE],
                       help="recognition model (default: %(default)s)")
    steps.add_argument("--language", help="language code of the speech, such as en; detected when not given")
    trim = parser.add_argument_group("pause trimming (the silence panel's settings)")
    trim.add_argument("--trim-pauses", action="store_true", help="cut the pauses")
    defaults = TrimSettings()
    trim.add_argument("--min-pause-ms", type=float, default=defaults.min_silence_ms, help="shortest pause (default: %(default)s)")
    trim.add_argument("--silence-db", type=float, default=defaults.silence_db, help="silence threshold in dB (default: %(default)s)")
    trim.add_argument("--buffer-before-ms", type=float, default=defaults.pre_buffer_ms,
                      help="kept at the start of each pause; negative cuts into the speech (default: %(default)s)")
    trim.add_argument("--buffer-after-ms", type=float, default=defaults.post_buffer_ms,
                      help="kept at the end of each pause; negative cuts into the speech (default: %(default)s)")
    fillers = parser.add_argument_group("filler words (found offline)")
    fillers.add_argument("--remove-fillers", action="store_true", help="cut hesitations (um, uh, erm, hmm) and repeated words")
    fillers.add_argument("--filler-words", default="", metavar="LIST", help='also cut these, comma-separated, e.g. "okay, you know"')
    out = parser.add_argument_group("export (the export panel's options)")
    out.add_argument("--export", choices=list(FORMATS), metavar="FORMAT", help=f"write the edited media: {', '.join(FORMATS)}")
    out.add_argument("--mode", choices=("fast", "reencode"), default="reencode", help="fast copies the streams when nothing is cut")
    out.add_argument("--resolution", choices=list(RESOLUTIONS), default="1080p")
    out.add_argument("--enhance-audio", action="store_true", help="noise reduction and speech enhancement")
    out.add_argument("--normalize", type=float, choices=LOUDNESS_TARGETS, metavar="LUFS",
                     help=f"bring the loudness to a target: {', '.join(map(str, LOUDNESS_TARGETS))}")
    out.add_argument("--burn-captions", action="store_true", help="draw the captions into the exported picture")
    parser.add_argument("--captions", default="", metavar="FORMATS",
                        help="caption files timed to the edited media, comma-separated: srt, vtt")
    return parser


def options_from(arguments: argparse.Namespace, parser: argparse.ArgumentParser) -> BatchOptions:
    captions = tuple(dict.fromkeys(c.strip().lower() for c in arguments.captions.split(",") if c.strip()))
    if unknown := [c for c in captions if c not in ("srt", "vtt")]:
        parser.error(f"unknown caption format {unknown[0]!r}: use srt or vtt")
    if arguments.burn_captions and not (arguments.export and FORMATS[arguments.export].video):
        parser.error("--burn-captions needs --export with a video format")
    if arguments.workers < 1:
        parser.error("--workers must be at least 1")
    export = None
    if arguments.export:
        export = ExportOptions(arguments.export, arguments.mode, arguments.resolution, arguments.enhance_audio,
                               arguments.normalize, arguments.burn_captions)
    trim = None
    if arguments.trim_pauses:
        if arguments.min_pause_ms <= 0 or arguments.silence_db > 0:
            parser.error("--min-pause-ms must be above 0 and --silence-db at most 0")
        trim = TrimSettings(arguments.min_pause_ms, arguments.silence_db, arguments.buffer_before_ms, arguments.buffer_after_ms)
    return BatchOptions(arguments.model, arguments.language, trim, arguments.remove_fillers or bool(arguments.filler_words.strip()),
                        arguments.filler_words, export, captions)


def _tasks(arguments: argparse.Namespace, options: BatchOptions) -> tuple[list[FileTask], list[Outcome], list[str]]:
    """The files to work on; the outcomes known before any work: inputs that are missing or would
    write another's outputs, and files an earlier run finished; and every name in input order."""
    tasks, known, claimed = [], [], {}
    items = expand(arguments.inputs, arguments.output)
    for item in items:
        task = FileTask(item.source.absolute(), item.name, arguments.output.absolute(), options)
        if item.problem:
            known.append(Outcome(str(item.name), "failed", item.problem))
        elif (key := str(item.name).casefold()) in claimed:
            known.append(Outcome(str(item.name), "failed", f"{item.source} would write the same outputs as {claimed[key]}"))
        elif finished(task):
            claimed[key] = item.source
            known.append(Outcome(str(item.name), "skipped", "finished by an earlier run"))
        else:
            claimed[key] = item.source
            tasks.append(task)
    return tasks, known, [str(item.name) for item in items]


def main(argv: Sequence[str] | None = None, cluster: object = None) -> int:
    """Runs the batch; `cluster` (a Dask cluster object) stands in for --cluster in tests and benchmarks."""
    parser = _parser()
    arguments = parser.parse_args(argv)
    options = options_from(arguments, parser)
    tasks, outcomes, order = _tasks(arguments, options)
    if not tasks and not outcomes:
        parser.error("no media files found in the inputs")
    try:
        arguments.output.mkdir(parents=True, exist_ok=True)
    except OSError as failure:
        parser.error(f"cannot make the output folder {arguments.output}: {failure.strerror}")
    # Work folders left by a run that was killed hold nothing a rerun can use.
    for stale in (arguments.output / STATE_FOLDER).glob("work-*"):
        shutil.rmtree(stale, ignore_errors=True)

    board = Board(len(tasks) + len(outcomes))
    for outcome in outcomes:
        board.finished(outcome)
    try:
        if tasks and (cluster or arguments.cluster):
            outcomes += run_on_cluster(tasks, cluster or arguments.cluster, board)
        elif tasks:
            outcomes += run_local(tasks, min(arguments.workers, len(tasks)), board)
    except KeyboardInterrupt:
        # Stopped before the work began (while the pool or the cluster's client was starting).
        outcomes += [Outcome(str(task.name), "stopped", "not started") for task in tasks]
    except EngineError as failure:
        board.close()
        print(f"quillcut-batch: {failure}", file=sys.stderr)
        return USAGE_EXIT
    board.close()
    print(summary(sorted(outcomes, key=lambda outcome: order.index(outcome.name))))
    if any(outcome.status == "stopped" for outcome in outcomes):
        print("Stopped. Run the same command again to continue where it stopped.", file=sys.stderr)
        return STOPPED_EXIT
    return 1 if any(outcome.status == "failed" for outcome in outcomes) else 0


if __name__ == "__main__":
    sys.exit(main())
