"""Running ffmpeg and ffprobe, found on the search path where the host put the shipped copies first.

Every child is started so that it dies with this process (the kernel's parent-death signal, set
by `setpriv` before ffmpeg runs), and is known to the `Work` it was started for, so that work
that nobody waits for any more can be stopped at once instead of at ffmpeg's next progress
line, which a huge filter graph may not write for many minutes.
"""

import json
import signal
import subprocess
import threading
from collections.abc import Callable
from pathlib import Path
from typing import Any, TypeVar

from engine.base.errors import EngineError

# The end of ffmpeg's standard error says why it failed; the start is its banner and stream list.
_REASON_LINES = 12
# Part of util-linux, which every Debian system has; it sets the signal, then runs the tool.
_DIES_WITH_PARENT = ["setpriv", "--pdeathsig", "KILL", "--"]

T = TypeVar("T")


class Work:
    """The ffmpeg processes started for one piece of work; stopping it ends them and refuses new ones."""

    def __init__(self) -> None:
        self._lock = threading.Lock()
        self._children: set[subprocess.Popen] = set()
        self._stopped: str | None = None

    def stop(self, reason: str) -> None:
        """Kills every running child; any later start fails with `reason`."""
        with self._lock:
            self._stopped = reason
            children = list(self._children)
        for child in children:
            child.kill()

    def stopped(self) -> str | None:
        """Why the work was stopped; None while it goes on."""
        with self._lock:
            return self._stopped

    def _adopt(self, child: subprocess.Popen) -> None:
        with self._lock:
            if self._stopped is None:
                # Children their caller has waited for are forgotten here rather than by every caller.
                self._children = {known for known in self._children if known.returncode is None}
                self._children.add(child)
                return
        child.kill()
        child.wait()
        raise EngineError(self._stopped)


# Every child of the process belongs to this; stopping it (when the service stops) ends them all.
_everything = Work()
_current = threading.local()


def stop_everything(reason: str) -> None:
    """Ends every running ffmpeg and ffprobe of this process and refuses new ones."""
    _everything.stop(reason)


def run_as(work: Work | None, function: Callable[..., T], *args: Any) -> T:
    """Calls `function` with the ffmpeg processes it starts on this thread belonging to `work`."""
    _current.work = work
    try:
        return function(*args)
    finally:
        _current.work = None


def _owners() -> list[Work]:
    own = getattr(_current, "work", None)
    return [_everything, own] if own is not None else [_everything]


def for_this_work(function: Callable[..., T]) -> Callable[..., T]:
    """`function`, to be called on another thread, with the processes it starts belonging to the
    work of the calling thread."""
    work = getattr(_current, "work", None)
    return lambda *args: run_as(work, function, *args)


def ffmpeg_failure(returncode: int, stderr: bytes) -> EngineError:
    """Why an ffmpeg run failed: the reason its work was stopped for, when it was; else what ffmpeg
    said, or how it ended when it said nothing."""
    stopped = next((reason for owner in _owners() if (reason := owner.stopped())), None)
    if stopped:
        return EngineError(stopped)
    said = _reason(stderr)
    if not said and returncode < 0:
        said = (f"it was ended by a signal ({signal.strsignal(-returncode) or -returncode}) before it finished; "
                "if the computer ran short of memory, close other programs and try again")
    return EngineError(f"ffmpeg failed: {said or f'it ended with status {returncode} without saying why'}")


def _child(command: list[str], **pipes: Any) -> subprocess.Popen:
    """A started child, belonging to everything and to the current thread's work."""
    try:
        child = subprocess.Popen([*_DIES_WITH_PARENT, *command], **pipes)
    except OSError as failure:
        raise EngineError(f"Could not start {command[0]}: {failure}") from None
    for owner in _owners():
        owner._adopt(child)
    return child


def _reason(stderr: bytes) -> str:
    lines = stderr.decode("utf-8", errors="replace").strip().splitlines()
    return "\n".join(lines[-_REASON_LINES:])


def _run(command: list[str], cwd: Path | None = None) -> subprocess.CompletedProcess:
    with _child(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd) as child:
        out, err = child.communicate()
    return subprocess.CompletedProcess(command, child.returncode, out, err)


def run_ffmpeg(args: list[str], cwd: Path | None = None) -> bytes:
    """Runs ffmpeg quietly with `args` (no shell) and gives its standard output; failures raise EngineError.

    `cwd` lets a filter graph name its helper files by bare names, which need no escaping.
    """
    done = _run(["ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y", *args], cwd)
    if done.returncode != 0:
        raise ffmpeg_failure(done.returncode, done.stderr)
    return done.stdout


def probe(path: str | Path) -> dict[str, Any]:
    """ffprobe's description of a media file: its format and streams, as JSON."""
    if not Path(path).is_file():
        raise EngineError(f"No such media file: {path}")
    done = _run(["ffprobe", "-v", "error", "-print_format", "json", "-show_format", "-show_streams", str(path)])
    if done.returncode != 0:
        raise EngineError(f"ffprobe could not read {path}: {_reason(done.stderr)}")
    return json.loads(done.stdout)


def decode_audio(path: str | Path, rate: int, start: float | None = None, end: float | None = None) -> bytes:
    """The audio of a media file, or of the span from `start` to `end` seconds, as mono 32-bit float samples."""
    span = (["-ss", f"{start:.6f}"] if start else []) + (["-t", f"{end - (start or 0.0):.6f}"] if end is not None else [])
    return run_ffmpeg([*span, "-i", str(path), "-map", "0:a:0", "-ac", "1", "-ar", str(rate), "-f", "f32le", "pipe:1"])


def start_ffmpeg(args: list[str], **pipes: Any) -> subprocess.Popen:
    """Starts ffmpeg quietly with `args` for work streamed through pipes; the caller waits for it."""
    return _child(["ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y", *args], **pipes)


def failure_reason(stderr: bytes) -> str:
    """The lines of ffmpeg's standard error that say why it failed."""
    return _reason(stderr)
