"""Where the models of this machine are looked for: the hub cache and this program's own models folder."""

import os
from collections.abc import Mapping
from dataclasses import dataclass
from pathlib import Path

from engine.models.hub import hub_cache
from engine.models.store import models_folder


@dataclass(frozen=True)
class Places:
    hub: Path
    models: Path | None
    """None on a machine without a home folder: nothing can be converted and kept there."""

    @classmethod
    def of(cls, env: Mapping[str, str] = os.environ) -> "Places":
        return cls(hub_cache(env), models_folder(env))

    def stored(self, kind: str, name: str) -> Path | None:
        """Where this program keeps its own conversion of a catalogue model of a kind ("whisper", "llm")."""
        return self.models / kind / name if self.models else None
