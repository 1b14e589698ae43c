"""Output files written whole or not at all.

Every result file is first written beside its target under a temporary name and moved into place
only once complete, so a failure never leaves a half-written file and an output path that names
the input cannot destroy the input while it is still being read. Each temporary file is noted in
the cache while it exists, so one left by a process that was killed is found and removed later.
"""

import contextlib
import os
import shutil
import tempfile
from collections.abc import Iterator
from contextlib import contextmanager
from pathlib import Path

from engine.base.errors import EngineError
from engine.base.processes import is_running
from engine.media.cache import cache_root


def _notes() -> Path:
    return cache_root() / "unfinished-outputs"


@contextmanager
def _noted(temporary: str) -> Iterator[None]:
    """Notes the temporary file under this process's id while the block runs; a failed note only loses the clean-up."""
    note: str | None = None
    with contextlib.suppress(OSError):
        _notes().mkdir(parents=True, exist_ok=True)
        handle, note = tempfile.mkstemp(prefix=f"{os.getpid()}.", dir=_notes())
        with os.fdopen(handle, "wb") as file:
            file.write(os.fsencode(temporary))
    try:
        yield
    finally:
        if note is not None:
            with contextlib.suppress(OSError):
                os.unlink(note)


def remove_unfinished_outputs() -> list[Path]:
    """Removes the temporary outputs of processes that ended without finishing them; gives what was removed."""
    removed = []
    with contextlib.suppress(OSError):
        for note in _notes().iterdir():
            pid = note.name.split(".", 1)[0]
            if not pid.isdigit() or (int(pid) != os.getpid() and is_running(int(pid))):
                continue
            with contextlib.suppress(OSError):
                temporary = Path(os.fsdecode(note.read_bytes()))
                if temporary.is_dir() and not temporary.is_symlink():
                    shutil.rmtree(temporary)
                    removed.append(temporary)
                elif temporary.is_file():
                    temporary.unlink()
                    removed.append(temporary)
                note.unlink()
    return removed


@contextmanager
def work_folder(prefix: str) -> Iterator[Path]:
    """A temporary folder for the intermediate files of one output, noted like the output itself so
    that one left by a killed process is removed later."""
    with tempfile.TemporaryDirectory(prefix=prefix) as folder, _noted(folder):
        yield Path(folder)


def _new_file_mode(target: Path) -> int:
    """The mode the target would get if written directly: its own, or the default under the umask."""
    if target.exists():
        return target.stat().st_mode & 0o7777
    with open("/proc/self/status", encoding="ascii") as status:
        umask = next((int(line.split()[1], 8) for line in status if line.startswith("Umask:")), 0o022)
    return 0o666 & ~umask


def _checked_target(path: str | Path) -> Path:
    target = Path(path)
    if not str(path):
        raise EngineError("No output path given")
    if target.is_dir():
        raise EngineError(f"Cannot write {target}: it is a folder")
    if not target.parent.is_dir():
        raise EngineError(f"Cannot write {target}: the folder {target.parent} does not exist")
    return target


@contextmanager
def atomic_output(path: str | Path) -> Iterator[Path]:
    """Gives a temporary path with the target's extension; on a clean exit it replaces the target."""
    target = _checked_target(path)
    handle, temporary = tempfile.mkstemp(prefix=f".{target.stem}.", suffix=target.suffix, dir=target.parent)
    os.close(handle)
    try:
        with _noted(temporary):
            yield Path(temporary)
            os.chmod(temporary, _new_file_mode(target))
            os.replace(temporary, target)
    finally:
        if os.path.exists(temporary):
            os.unlink(temporary)


def write_text_atomically(path: str | Path, text: str) -> Path:
    """Writes UTF-8 text with LF line ends; the target holds either its old content or all of `text`."""
    with atomic_output(path) as temporary:
        with open(temporary, "w", encoding="utf-8", newline="\n") as file:
            file.write(text)
            file.flush()
            os.fsync(file.fileno())
    return Path(path)
