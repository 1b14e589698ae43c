"""The processing code's rooms as floors: a module imports its own room and the floors below it.

Rooms on one floor stand side by side and import nothing from each other; the service, the batch
command and the scripts stand on the engine, and the engine never imports them.
"""

import ast
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
BACKEND = ROOT / "backend"

ENGINE_FLOORS: tuple[tuple[str, ...], ...] = (
    ("base",),
    ("media", "models"),
    ("audio", "speech"),
    ("edit",),
    ("export", "ai"),
)
# Above the engine: the service and the batch command side by side, the scripts as their faces.
TOPS = ("service", "batch", "scripts")


def _room(module: str) -> str:
    """The room of a dotted module name: `engine.audio.silence` is in "engine.audio", `service.app` in "service"."""
    parts = module.split(".")
    if parts[0] == "engine":
        return ".".join(parts[:2]) if len(parts) > 1 else "engine"
    return parts[0] if parts[0] in TOPS else "scripts"


def _floor(room: str) -> int:
    if room == "engine":
        return -1
    if room.startswith("engine."):
        name = room.removeprefix("engine.")
        found = [floor for floor, names in enumerate(ENGINE_FLOORS) if name in names]
        if not found:
            raise AssertionError(f"{room} is on no floor")
        return found[0]
    return len(ENGINE_FLOORS)


def _module_name(path: Path) -> str:
    relative = path.relative_to(BACKEND) if path.is_relative_to(BACKEND) else path.relative_to(ROOT)
    parts = list(relative.with_suffix("").parts)
    if parts[-1] == "__init__":
        parts.pop()
    return ".".join(parts)


def _imported(path: Path) -> set[str]:
    """The project modules a file imports, as dotted names (a name imported from a package counts as that package)."""
    names = set()
    for node in ast.walk(ast.parse(path.read_text(encoding="utf-8"))):
        if isinstance(node, ast.Import):
            names |= {alias.name for alias in node.names}
        elif isinstance(node, ast.ImportFrom) and node.module and node.level == 0:
            names.add(node.module)
    return {name for name in names if name.split(".")[0] in ("engine", "service", "batch")}


def _sources() -> list[Path]:
    folders = [BACKEND / "engine", BACKEND / "service", BACKEND / "batch"]
    return sorted([*(p for folder in folders for p in folder.rglob("*.py")), *BACKEND.glob("*.py"), ROOT / "transcribe.py"])


def _wrong(importer: str, imported: str) -> bool:
    """Whether this import climbs a floor or crosses to a room beside its own."""
    source, target = _room(importer), _room(imported)
    if source == target:
        return False
    return _floor(target) >= _floor(source)


def test_every_import_points_down_or_stays_in_its_room():
    wrong = [f"{_module_name(path)} -> {name}" for path in _sources() for name in _imported(path) if _wrong(_module_name(path), name)]
    assert wrong == []


def test_every_engine_room_stands_on_a_floor():
    rooms = {path.name for path in (BACKEND / "engine").iterdir() if (path / "__init__.py").exists()}
    assert rooms == {name for names in ENGINE_FLOORS for name in names}
    assert [path.name for path in (BACKEND / "engine").glob("*.py")] == ["__init__.py"]


@pytest.mark.parametrize(
    ("importer", "imported", "wrong"),
    [
        ("engine.export.render", "engine.audio.loudness", False),
        ("engine.export.render", "engine.export.job", False),
        ("engine.audio.silence", "engine.edit.spans", True),
        ("engine.audio.silence", "engine.speech.envelope", True),
        ("engine.ai.clips", "engine.export.formats", True),
        ("engine.base.script", "engine.media.ffmpeg", True),
        ("engine.media.ffmpeg", "service.app", True),
        ("service.routes.export", "engine.export.job", False),
        ("service.app", "batch.pipeline", True),
        ("transcribe", "engine.speech.transcription", False),
        ("transcribe", "service.app", True),
    ],
)
def test_the_rule_tells_a_climb_or_a_crossing_from_a_step_down(importer, imported, wrong):
    assert _wrong(importer, imported) is wrong
