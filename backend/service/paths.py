"""Checks on the file paths that requests name: absolute, sound, regular files, never an export's own input.

Every problem with a path is a 4xx with a sentence; none may reach the system calls as a raw
failure, which would answer 500 with a traceback.
"""

import errno
import os
import tempfile
from pathlib import Path

from fastapi import HTTPException

# The kernel's and the devices' pseudo-files are no media, and reading them can expose the
# service user's environment and memory maps.
SYSTEM_FOLDERS = ("/proc", "/sys", "/dev")


def _within(path: str, folder: str) -> bool:
    return path == folder or path.startswith(folder + "/")


def _sound(path: str, what: str) -> Path:
    """The path as given, once it is absolute, free of NUL bytes, of a length the system takes, and not a system file."""
    if "\0" in path:
        raise HTTPException(400, f"The {what} path holds a NUL character")
    if not path or not os.path.isabs(path):
        raise HTTPException(400, f"The {what} path must be absolute: {path!r}")
    encoded = os.fsencode(path)
    if len(encoded) >= os.pathconf("/", "PC_PATH_MAX") or any(
        len(part) > os.pathconf("/", "PC_NAME_MAX") for part in encoded.split(b"/")
    ):
        raise HTTPException(400, f"The {what} path is too long")
    try:
        resolved = os.path.realpath(path)
    except (OSError, ValueError):
        raise HTTPException(400, f"The {what} path cannot be resolved: {path}") from None
    if any(_within(resolved, folder) or _within(path, folder) for folder in SYSTEM_FOLDERS):
        raise HTTPException(403, f"The {what} path is a system file, not a media file: {path}")
    return Path(path)


def existing_file(path: str, what: str = "media") -> Path:
    """The path of a regular file that exists and can be read; a clear 400, 403 or 404 otherwise."""
    file = _sound(path, what)
    try:
        if not file.exists():
            raise HTTPException(404, f"No such {what} file: {path}")
        if not file.is_file():
            raise HTTPException(400, f"The {what} path is not a regular file: {path}")
    except OSError as failure:
        raise HTTPException(400, f"The {what} path cannot be used: {path} ({failure.strerror})") from None
    if not os.access(file, os.R_OK):
        raise HTTPException(403, f"The {what} file cannot be read: {path}")
    return file


def output_file(path: str, inputs: list[Path]) -> Path:
    """A path the export may write: in a writable folder, and not one of the files it reads."""
    output = _sound(path, "output")
    folder = output.parent
    try:
        if not folder.is_dir():
            raise HTTPException(400, f"The output folder does not exist: {folder}")
        try:
            # Tried rather than judged from permission bits, which say nothing about read-only mounts.
            with tempfile.TemporaryFile(dir=folder):
                pass
        except OSError as failure:
            if failure.errno in (errno.ENOSPC, errno.EDQUOT):
                raise HTTPException(507, f"The output folder's disk is full: {folder}") from None
            raise HTTPException(400, f"The output folder is not writable: {folder} ({failure.strerror})") from None
        if output.is_dir():
            raise HTTPException(400, f"The output path is a folder: {path}")
        if output.exists() and any(output.samefile(source) for source in inputs):
            raise HTTPException(400, f"The output would overwrite an input of the export: {path}")
    except OSError as failure:
        raise HTTPException(400, f"The output path cannot be used: {path} ({failure.strerror})") from None
    return output
