"""The files a batch works on: media files named directly, found in folders, or listed in a list file.

Each file gets the name its outputs take inside the output folder: its own name without the
extension, under the subfolders it was found in when a folder was given.
"""

from collections.abc import Iterable, Iterator
from dataclasses import dataclass
from pathlib import Path, PurePosixPath

from engine.media.kinds import is_media_file

LIST_EXTENSIONS = frozenset({".txt", ".lst"})


@dataclass(frozen=True)
class Input:
    source: Path
    name: PurePosixPath
    """Where the outputs go inside the output folder, without an extension."""
    problem: str | None = None
    """Why the file cannot be worked on; set only for inputs that are not there."""


def _listed(list_file: Path, skip: Path) -> Iterator[Input]:
    """One path per line; blank lines and lines starting with "#" are skipped; relative to the list's folder."""
    for line in list_file.read_text(encoding="utf-8").splitlines():
        entry = line.strip()
        if entry and not entry.startswith("#"):
            yield from _expanded(list_file.parent / Path(entry).expanduser(), skip, listed=True)


def _expanded(path: Path, skip: Path, listed: bool = False) -> Iterator[Input]:
    if path.is_dir():
        # The output folder may lie inside an input folder: its exports are results, not new inputs.
        media = (p for p in path.rglob("*") if p.is_file() and is_media_file(p))
        for found in sorted(p for p in media if not p.resolve().is_relative_to(skip)):
            yield Input(found, PurePosixPath(found.relative_to(path).with_suffix("").as_posix()))
    elif path.is_file() and path.suffix.lower() in LIST_EXTENSIONS and not listed:
        yield from _listed(path, skip)
    elif path.is_file():
        yield Input(path, PurePosixPath(path.stem))
    else:
        yield Input(path, PurePosixPath(path.stem), f"No such file or folder: {path}")


def expand(arguments: Iterable[str], output: Path) -> list[Input]:
    """Every input once (by its real path), in the order given; folders' files inside `output` are left out."""
    seen: set[Path] = set()
    inputs = []
    skip = output.resolve()
    for argument in arguments:
        for item in _expanded(Path(argument).expanduser(), skip):
            real = item.source.resolve()
            if real not in seen:
                seen.add(real)
                inputs.append(item)
    return inputs
