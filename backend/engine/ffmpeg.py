"""Running ffmpeg and ffprobe, found on the search path where the host put the shipped copies first."""

import json
import subprocess
from pathlib import Path
from typing import Any

from engine.script import ScriptError

# The end of ffmpeg's standard error says why it failed; the start is its banner and stream list.
_REASON_LINES = 12


def _reason(stderr: bytes) -> str:
    lines = stderr.decode("utf-8", errors="replace").strip().splitlines()
    return "\n".join(lines[-_REASON_LINES:])


def run_ffmpeg(args: list[str], cwd: Path | None = None) -> bytes:
    """Runs ffmpeg quietly with `args` (no shell) and gives its standard output; failures raise ScriptError.

    `cwd` lets a filter graph name its helper files by bare names, which need no escaping.
    """
    command = ["ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y", *args]
    try:
        done = subprocess.run(command, capture_output=True, stdin=subprocess.DEVNULL, check=False, cwd=cwd)
    except OSError as failure:
        raise ScriptError(f"Could not start ffmpeg: {failure}") from None
    if done.returncode != 0:
        raise ScriptError(f"ffmpeg failed: {_reason(done.stderr)}")
    return done.stdout


def probe(path: str | Path) -> dict[str, Any]:
    """ffprobe's description of a media file: its format and streams, as JSON."""
    if not Path(path).is_file():
        raise ScriptError(f"No such media file: {path}")
    command = ["ffprobe", "-v", "error", "-print_format", "json", "-show_format", "-show_streams", str(path)]
    try:
        done = subprocess.run(command, capture_output=True, stdin=subprocess.DEVNULL, check=False)
    except OSError as failure:
        raise ScriptError(f"Could not start ffprobe: {failure}") from None
    if done.returncode != 0:
        raise ScriptError(f"ffprobe could not read {path}: {_reason(done.stderr)}")
    return json.loads(done.stdout)


def decode_audio(path: str | Path, rate: int, start: float | None = None, end: float | None = None) -> bytes:
    """The audio of a media file, or of the span from `start` to `end` seconds, as mono 32-bit float samples."""
    span = (["-ss", f"{start:.6f}"] if start else []) + (["-t", f"{end - (start or 0.0):.6f}"] if end is not None else [])
    return run_ffmpeg([*span, "-i", str(path), "-map", "0:a:0", "-ac", "1", "-ar", str(rate), "-f", "f32le", "pipe:1"])


def start_ffmpeg(args: list[str], **pipes: Any) -> subprocess.Popen:
    """Starts ffmpeg quietly with `args` for work streamed through pipes; the caller waits for it."""
    try:
        return subprocess.Popen(["ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y", *args], **pipes)
    except OSError as failure:
        raise ScriptError(f"Could not start ffmpeg: {failure}") from None


def failure_reason(stderr: bytes) -> str:
    """The lines of ffmpeg's standard error that say why it failed."""
    return _reason(stderr)
