"""Files derived from media, kept in the user's cache directory and found again by the media's identity."""

import contextlib
import hashlib
import os
import tempfile
import threading
from collections.abc import Iterator
from pathlib import Path
from typing import BinaryIO

_locks: dict[str, threading.Lock] = {}
_locks_guard = threading.Lock()


def cache_root() -> Path:
    """$XDG_CACHE_HOME/quillcut, or ~/.cache/quillcut when that is unset or not absolute."""
    base = os.environ.get("XDG_CACHE_HOME", "")
    root = Path(base) if os.path.isabs(base) else Path.home() / ".cache"
    return root / "quillcut"


def media_key(media: Path, kind: str) -> str:
    """Names what was derived from this file as it is now: another size or modification time is another key."""
    state = media.stat()
    identity = f"{kind}\0{media.resolve()}\0{state.st_size}\0{state.st_mtime_ns}"
    return hashlib.sha256(identity.encode("utf-8", "surrogateescape")).hexdigest()[:32]


def key_lock(key: str) -> threading.Lock:
    """One lock per key, so that two requests for the same media derive it once."""
    with _locks_guard:
        return _locks.setdefault(key, threading.Lock())


def prune(folder: Path, limit_bytes: int, keep: set[Path]) -> None:
    """Deletes the least recently used files of the folder until it holds at most `limit_bytes`; `keep` stays."""
    files = []
    for path in folder.iterdir():
        with contextlib.suppress(OSError):
            state = path.stat()
            if path.is_file() and not path.name.startswith(".partial-"):
                files.append((state.st_mtime, state.st_size, path))
    total = sum(size for _, size, _ in files)
    for _, size, path in sorted(files):
        if total <= limit_bytes:
            break
        if path not in keep:
            with contextlib.suppress(OSError):
                path.unlink()
            total -= size


@contextlib.contextmanager
def written_atomically(target: Path) -> Iterator[BinaryIO]:
    """A file to write the target through: readers see the whole file or none, as it is written
    beside the target and renamed over it once the block ends without an error."""
    target.parent.mkdir(parents=True, exist_ok=True)
    handle, temporary = tempfile.mkstemp(dir=target.parent, prefix=".partial-")
    try:
        with os.fdopen(handle, "wb") as out:
            yield out
        os.replace(temporary, target)
    except BaseException:
        Path(temporary).unlink(missing_ok=True)
        raise


def write_atomically(target: Path, data: bytes) -> None:
    with written_atomically(target) as out:
        out.write(data)
