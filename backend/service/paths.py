"""Checks on the file paths that requests name: absolute, existing, and never an export's own input."""

import os
import tempfile
from pathlib import Path

from fastapi import HTTPException


def _absolute(path: str, what: str) -> Path:
    if not path or not os.path.isabs(path):
        raise HTTPException(400, f"The {what} path must be absolute: {path!r}")
    return Path(path)


def existing_file(path: str, what: str = "media") -> Path:
    """The path of a file that exists; a clear 400 or 404 otherwise."""
    file = _absolute(path, what)
    if not file.exists():
        raise HTTPException(404, f"No such {what} file: {path}")
    if not file.is_file():
        raise HTTPException(400, f"The {what} path is not a file: {path}")
    if not os.access(file, os.R_OK):
        raise HTTPException(403, f"The {what} file cannot be read: {path}")
    return file


def output_file(path: str, inputs: list[Path]) -> Path:
    """A path the export may write: in a writable folder, and not one of the files it reads."""
    output = _absolute(path, "output")
    folder = output.parent
    if not folder.is_dir():
        raise HTTPException(400, f"The output folder does not exist: {folder}")
    try:
        # Tried rather than judged from permission bits, which say nothing about read-only mounts.
        with tempfile.TemporaryFile(dir=folder):
            pass
    except OSError as failure:
        raise HTTPException(400, f"The output folder is not writable: {folder} ({failure.strerror})") from None
    if output.is_dir():
        raise HTTPException(400, f"The output path is a folder: {path}")
    if output.exists() and any(output.samefile(source) for source in inputs):
        raise HTTPException(400, f"The output would overwrite an input of the export: {path}")
    return output
