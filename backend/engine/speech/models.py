"""Speech recognition models: which faster-whisper model each name means and where it is stored.

Models live in the Hugging Face hub cache, in the folder layout the hub client writes
(`models--OWNER--NAME/refs/main`, `snapshots/REVISION/FILE` linking to `blobs/HASH`), so the model
inventory lists what transcription uses and a model fetched once is found again offline.
"""

import os
from collections.abc import Mapping
from pathlib import Path

from engine.base.errors import EngineError

# The models the editor offers, each with the hub repository faster-whisper converts it from.
MODEL_REPOS = {
    "tiny": "Systran/faster-whisper-tiny",
    "tiny.en": "Systran/faster-whisper-tiny.en",
    "base": "Systran/faster-whisper-base",
    "base.en": "Systran/faster-whisper-base.en",
    "small": "Systran/faster-whisper-small",
    "small.en": "Systran/faster-whisper-small.en",
    "medium": "Systran/faster-whisper-medium",
    "medium.en": "Systran/faster-whisper-medium.en",
    "large": "Systran/faster-whisper-large-v3",
    "large-v2": "Systran/faster-whisper-large-v2",
    "large-v3": "Systran/faster-whisper-large-v3",
    "large-v3-turbo": "mobiuslabsgmbh/faster-whisper-large-v3-turbo",
    "distil-large-v3": "Systran/faster-distil-whisper-large-v3",
    "distil-medium.en": "Systran/faster-distil-whisper-medium.en",
    "distil-small.en": "Systran/faster-distil-whisper-small.en",
}

# A snapshot without these cannot be loaded (the vocabulary file is checked by prefix: .txt or .json).
REQUIRED_FILES = ("config.json", "model.bin", "tokenizer.json")


def hub_cache(env: Mapping[str, str] = os.environ) -> Path:
    """The hub cache folder, found the same way as the model inventory finds it (a set variable counts even when empty)."""
    if "HF_HOME" in env:
        return Path(env["HF_HOME"]) / "hub"
    if "XDG_CACHE_HOME" in env:
        return Path(env["XDG_CACHE_HOME"]) / "huggingface" / "hub"
    return Path.home() / ".cache" / "huggingface" / "hub"


def repo_of(name: str) -> str:
    """The hub repository of a model name; an unknown name is refused with the names there are."""
    if name not in MODEL_REPOS:
        known = ", ".join(MODEL_REPOS)
        raise EngineError(f'Unknown speech recognition model "{name}"; the models are: {known}')
    return MODEL_REPOS[name]


def model_folder(name: str, hub: Path) -> Path:
    """The cache folder of a model: "models--" and the repository with "/" written as "--"."""
    return hub / ("models--" + repo_of(name).replace("/", "--"))


def is_complete(snapshot: Path) -> bool:
    """Whether a snapshot folder holds every file a model needs (links followed)."""
    has_vocabulary = any(path.is_file() for path in snapshot.glob("vocabulary.*"))
    return has_vocabulary and all((snapshot / file).is_file() for file in REQUIRED_FILES)


def cached_model(name: str, hub: Path) -> Path | None:
    """The complete snapshot of a model that the cache's main reference names, or None."""
    folder = model_folder(name, hub)
    try:
        revision = (folder / "refs" / "main").read_text().strip()
    except OSError:
        return None
    snapshot = folder / "snapshots" / revision
    return snapshot if revision and is_complete(snapshot) else None
