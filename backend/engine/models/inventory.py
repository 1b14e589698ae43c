"""The models stored on this machine, with their sizes, and the deletion of one of them.

Each kind of model names the folders and files where its models may lie; what exists there is listed,
and only what is listed can be deleted, whatever path a caller names.
"""

import os
import shutil
import stat
from dataclasses import asdict, dataclass
from pathlib import Path

from engine.base.errors import EngineError
from engine.models.store import is_stored


@dataclass(frozen=True)
class StoredModel:
    name: str
    path: str
    """The folder or file; what deleting the model removes."""
    size_bytes: int
    kind: str
    """"whisper" for a speech recognition model, "llm" for a language model."""
    format: str
    """"ctranslate2", "safetensors" or "gguf"."""
    source: str
    """"converted" (made here), "hub" (in the hub cache) or "folder" (a folder of the user's)."""

    def as_record(self) -> dict:
        return asdict(self)


@dataclass(frozen=True)
class Candidate:
    """A place where a model may lie."""

    name: str
    path: Path
    kind: str
    format: str
    source: str


def catalogue_places(name: str, kind: str, stored: Path | None, hub_folders: list[tuple[Path, str]]) -> list[Candidate]:
    """Where a catalogue model may lie: this program's conversion when it was stored whole, then the
    hub cache folders of its repositories, each with the format it holds."""
    kept = [Candidate(name, stored, kind, "ctranslate2", "converted")] if stored and is_stored(stored) else []
    return kept + [Candidate(name, folder, kind, form, "hub") for folder, form in hub_folders]


def tree_size(path: Path) -> int:
    """Bytes below a folder (or of a file), links followed; what cannot be read counts 0, and a folder
    met again below itself (a link cycle) counts 0 instead of being walked forever."""
    enclosing: set[tuple[int, int]] = set()

    def walk(at: Path) -> int:
        try:
            info = at.stat()
        except OSError:
            return 0
        if not stat.S_ISDIR(info.st_mode):
            return info.st_size
        identity = (info.st_dev, info.st_ino)
        if identity in enclosing:
            return 0
        enclosing.add(identity)
        try:
            entries = list(os.scandir(at))
        except OSError:
            entries = []
        total = sum(walk(Path(entry.path)) for entry in entries)
        enclosing.discard(identity)
        return total

    return walk(path)


def hub_size(folder: Path) -> int:
    """A hub cache folder's size: what its snapshots link to, else its blobs (a download not yet linked)."""
    total = tree_size(folder / "snapshots")
    return total or tree_size(folder / "blobs")


def listed(candidates: list[Candidate]) -> list[StoredModel]:
    """The candidates that exist, each once, in the order given."""
    found, seen = [], set()
    for candidate in candidates:
        if candidate.path in seen or not candidate.path.exists():
            continue
        seen.add(candidate.path)
        size = hub_size(candidate.path) if candidate.source == "hub" else tree_size(candidate.path)
        found.append(StoredModel(candidate.name, str(candidate.path), size, candidate.kind, candidate.format, candidate.source))
    return found


def delete(path: str, models: list[StoredModel]) -> None:
    """Removes a listed model's folder or file; a folder of the user's own is never removed."""
    target = Path(path)
    if not os.path.lexists(target):
        raise EngineError("Model path not found")
    deletable = [model for model in models if model.source != "folder"]
    if not any(Path(model.path) == target for model in deletable):
        raise EngineError(f"Failed to delete model: {path} is not one of the listed models")
    try:
        if target.is_dir() and not target.is_symlink():
            shutil.rmtree(target)
        else:
            target.unlink()
    except OSError as failure:
        raise EngineError(f"Failed to delete model: {failure.strerror or failure}") from None


def language_model_files(models: Path | None) -> list[Candidate]:
    """The local language models: ".gguf" files (that ending exactly) in the models folder."""
    try:
        entries = sorted(models.iterdir()) if models else []
    except OSError:
        entries = []
    return [Candidate(entry.name, entry, "llm", "gguf", "converted") for entry in entries if entry.suffix == ".gguf"]
