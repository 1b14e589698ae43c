"""A model made here from an original checkpoint: the checkpoint found in the hub cache or fetched into
it, checked against the hub's hashes, and converted once into a folder stored whole."""

from collections.abc import Callable
from pathlib import Path

from engine.models.hub import cached_snapshot, check_snapshot, fetch
from engine.models.store import store_whole

OnStep = Callable[[str, int, int], None]
"""Told of each step of getting a model: "downloading" with bytes done and in all, "converting" with
percent done and 100."""
Convert = Callable[[Path, Path, Callable[[float], None]], None]
"""Writes the model of the checkpoint in the first folder into the empty second one, telling the share done."""


def hub_checkpoint(repo: str, choose: Callable[[list[str]], list[str]], is_checkpoint: Callable[[Path], bool],
                   hub: Path, on_step: OnStep) -> tuple[Path, dict]:
    """The snapshot of a checkpoint, from the cache when it is whole there, else fetched; and the record of
    what a model made from it is made from (repository, revision and each file's hub hash)."""
    snapshot = cached_snapshot(repo, hub, is_checkpoint)
    if snapshot:
        files = choose([path.name for path in snapshot.iterdir()])
    else:
        snapshot, files = fetch(repo, choose, hub, lambda done, total: on_step("downloading", done, total))
    check_snapshot(snapshot, files)
    return snapshot, {"repository": repo, "revision": snapshot.name,
                      "files": {file: (snapshot / file).resolve().name for file in files}}


def stored_conversion(source: Path, target: Path, made_from: dict, convert: Convert, on_step: OnStep) -> Path:
    on_step("converting", 0, 100)
    return store_whole(target, lambda into: convert(source, into, lambda share: on_step("converting", round(share * 100), 100)),
                       made_from)
