"""What a transcription has finished so far, kept on disk so that a stopped run can continue.

A run's file is named by the media's identity (its size, modification time and the bytes at its
two ends), the model and the options; each finished batch of pieces appends one line, so a run
killed at any moment loses at most the batches it was decoding, and a run that continues starts
its batches where an uninterrupted one would.
"""

import hashlib
import json
import os
from collections.abc import Mapping, Sequence
from dataclasses import dataclass
from pathlib import Path
from typing import Any

from engine.speech.transcript import Word

_SAMPLED = 1 << 20
KEPT_RUNS = 20
"""Runs kept; the oldest are removed beyond this."""


@dataclass(frozen=True)
class Piece:
    end: int
    """Sample (at the recogniser's rate, from the start of the run's audio) where the piece ends."""
    language: str
    words: tuple[Word, ...]
    last: bool = False
    """Whether the run ended with this piece: what it finished is the whole file."""


def default_folder(env: Mapping[str, str] = os.environ) -> Path:
    cache = Path(env["XDG_CACHE_HOME"]) if env.get("XDG_CACHE_HOME") else Path.home() / ".cache"
    return cache / "quillcut" / "transcription"


def run_key(media: Path, options: Mapping[str, Any]) -> str:
    """The name of a run: the same media file with the same model and options gives the same name."""
    stat = media.stat()
    digest = hashlib.sha256(json.dumps({"size": stat.st_size, "mtime": stat.st_mtime_ns, **options}, sort_keys=True).encode())
    with media.open("rb") as source:
        digest.update(source.read(_SAMPLED))
        source.seek(max(0, stat.st_size - _SAMPLED))
        digest.update(source.read(_SAMPLED))
    return digest.hexdigest()


class Checkpoints:
    """The finished pieces of runs, one file per run in a folder."""

    def __init__(self, folder: Path):
        self.folder = folder

    def _file(self, key: str) -> Path:
        return self.folder / f"{key}.jsonl"

    def finished(self, key: str) -> list[Piece]:
        """The pieces a run finished, in order; a line cut short by a killed run is left out."""
        pieces: list[Piece] = []
        try:
            lines = self._file(key).read_text(encoding="utf-8").splitlines()
        except OSError:
            return pieces
        for whole, line in enumerate(lines):
            try:
                pieces += [Piece(int(record["end"]), str(record["language"]), tuple(Word.from_record(w) for w in record["words"]),
                                 record.get("last") is True) for record in json.loads(line)]
            except (ValueError, KeyError, TypeError):
                # Keep what is whole, so that lines added after it are read again.
                self._file(key).write_text("".join(f"{kept}\n" for kept in lines[:whole]), encoding="utf-8")
                break
        return pieces

    def add(self, key: str, pieces: Sequence[Piece]) -> None:
        """Keeps the pieces of one batch, all or (if the run is killed while writing them) none."""
        self.folder.mkdir(parents=True, exist_ok=True)
        line = json.dumps([{"end": piece.end, "language": piece.language, "words": [w.as_record() for w in piece.words],
                            **({"last": True} if piece.last else {})} for piece in pieces])
        with self._file(key).open("a", encoding="utf-8") as file:
            file.write(line + "\n")
            file.flush()
            os.fsync(file.fileno())
        self._prune()

    def discard(self, key: str) -> None:
        """Forgets what a run finished, so that the next run starts from the beginning."""
        self._file(key).unlink(missing_ok=True)

    def _prune(self) -> None:
        runs = sorted(((mtime, path) for path in self.folder.glob("*.jsonl") if (mtime := _modified(path)) is not None),
                      reverse=True)
        for _, old in runs[KEPT_RUNS:]:
            old.unlink(missing_ok=True)


def _modified(path: Path) -> float | None:
    """When a run was last written, or None when another run pruning the same folder has just removed it."""
    try:
        return path.stat().st_mtime
    except FileNotFoundError:
        return None
