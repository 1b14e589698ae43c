"""Packages the engine uses when the user has installed them (DeepFilterNet, MediaPipe, pyannote)."""

import importlib
from types import ModuleType


def importable(name: str) -> ModuleType | None:
    """The module when it imports here, else None: a broken installation is as unusable as a missing one."""
    try:
        return importlib.import_module(name)
    except Exception:  # noqa: BLE001 - whatever stops the import makes the package unusable
        return None
