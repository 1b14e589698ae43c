"""The models this program converted itself, each a folder that appears whole or not at all.

They live in the application's data folder, under "models" (where local language model files are kept
too), one folder per kind and name. A model is made in a hidden folder beside its final place, named
with the process that makes it, and renamed into place only once everything in it is written: a run
that is stopped or killed half-way leaves a hidden folder that nothing takes for a model, and the next
run of any process removes it once its maker is gone.
"""

import json
import os
import shutil
from collections.abc import Callable, Mapping
from pathlib import Path

from engine.base.processes import is_running

IDENTIFIER = "com.quillcut.app"
MADE_FROM = "made-from.json"
"""Written last into each stored model: what it was made from, so that a model tells its own source."""
_PARTIAL = ".partial-"


def models_folder(env: Mapping[str, str] = os.environ) -> Path | None:
    """The application data folder's "models", found as the host finds that folder; None without a home."""
    data_home, home = env.get("XDG_DATA_HOME", ""), env.get("HOME", "")
    if os.path.isabs(data_home):
        return Path(data_home) / IDENTIFIER / "models"
    if os.path.isabs(home):
        return Path(home) / ".local" / "share" / IDENTIFIER / "models"
    return None


def is_stored(folder: Path) -> bool:
    """Whether a model folder was stored whole: the record of its source is written last."""
    return (folder / MADE_FROM).is_file()


def _remove_abandoned(target: Path) -> None:
    """Removes the hidden folders that stopped runs left beside `target`."""
    for partial in target.parent.glob(f".{target.name}{_PARTIAL}*"):
        maker = partial.name.rsplit(_PARTIAL, 1)[1]
        if not maker.isdigit() or not is_running(int(maker)):
            shutil.rmtree(partial, ignore_errors=True)


def store_whole(target: Path, make: Callable[[Path], None], made_from: dict) -> Path:
    """Makes a model with `make` (which fills the empty folder it is given) and puts it at `target`
    whole; a model another run stored there meanwhile is kept and this one dropped."""
    target.parent.mkdir(parents=True, exist_ok=True)
    _remove_abandoned(target)
    partial = target.parent / f".{target.name}{_PARTIAL}{os.getpid()}"
    shutil.rmtree(partial, ignore_errors=True)
    partial.mkdir()
    try:
        make(partial)
        (partial / MADE_FROM).write_text(json.dumps(made_from, indent=2) + "\n")
        for written in partial.iterdir():
            with written.open("rb") as handle:
                os.fsync(handle.fileno())
        if not is_stored(target):
            # A folder left without its record is no model: it gives way.
            shutil.rmtree(target, ignore_errors=True)
        try:
            partial.rename(target)
        except OSError:
            if not is_stored(target):
                raise
            shutil.rmtree(partial)
    except BaseException:
        shutil.rmtree(partial, ignore_errors=True)
        raise
    return target
