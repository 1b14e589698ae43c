"""The word aligner's model: fetched from the hub and converted here once like the other models, listed
and deleted with them, and got ready by a transcription that needs it, with its steps told and Cancel."""

import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

from engine.models import store
from engine.models.hub import hub_cache
from engine.models.places import Places
from engine.speech.aligner_model import ENGLISH, FORMAT, GRAPH, KIND, VOCABULARY, present_model
from generated_media import speech_with_pauses
from service_http import post, running_service
from test_service_transcription import follow

ROOT = Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "backend" / "model_inventory.py"


def inventory(env: dict, function: str, *args: str, lines: Path | None = None) -> dict:
    """What the inventory script answers; with `lines`, its progress lines are written there."""
    with open(lines or os.devnull, "w") as progress:
        told = {"PYTHONPATH": str(ROOT / "backend"), "QUILLCUT_PROGRESS_FD": str(progress.fileno())}
        done = subprocess.run([sys.executable, str(SCRIPT), function, *args], capture_output=True, text=True,
                              pass_fds=(progress.fileno(),), env={**os.environ, **told, **env})
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


def _files(folder: Path) -> dict[str, int]:
    return {str(path.relative_to(folder)): path.lstat().st_mtime_ns for path in folder.rglob("*")}


@pytest.fixture(scope="module")
def fetched(tmp_path_factory):
    """The aligner fetched into an empty hub cache and converted, by the script the set-up runs; and its progress lines."""
    home = tmp_path_factory.mktemp("aligner")
    env = {"HF_HOME": str(home / "hf"), "XDG_DATA_HOME": str(home / "data")}
    answer = inventory(env, "ensure_aligner", lines=home / "lines")
    return env, answer, [json.loads(line) for line in (home / "lines").read_text().splitlines()]


def test_an_empty_hub_cache_fetches_the_checkpoint_once_and_converts_it_whole(fetched):
    env, first, lines = fetched
    converted = Path(env["XDG_DATA_HOME"]) / "com.quillcut.app" / "models" / KIND / ENGLISH.name
    assert first == {"path": str(converted), "fetched": True}
    assert {path.name for path in converted.iterdir()} == {GRAPH, VOCABULARY, store.MADE_FROM}
    made_from = json.loads((converted / store.MADE_FROM).read_text())
    assert made_from["repository"] == ENGLISH.repository and made_from["format"] == FORMAT
    assert set(made_from["files"]) == {"config.json", "vocab.json", "model.safetensors"}
    stages = [line["stage"] for line in lines]
    assert stages[0] == "downloading" and stages[-1] == "converting" and set(stages) == {"downloading", "converting"}
    assert lines[-1]["done"] == lines[-1]["total"] == 100
    downloaded = [line["done"] for line in lines if line["stage"] == "downloading"]
    assert downloaded == sorted(downloaded) and downloaded[-1] > 300_000_000

    hub = Path(env["HF_HOME"]) / "hub"
    before = _files(hub), _files(converted)
    assert inventory({**env, "HF_HUB_OFFLINE": "1"}, "ensure_aligner") == {"path": str(converted), "fetched": False}
    assert (_files(hub), _files(converted)) == before


def test_the_aligner_is_listed_and_deleted_with_the_other_models_and_made_again_from_the_hub_cache(fetched):
    env, first, _ = fetched
    offline = {**env, "HF_HUB_OFFLINE": "1"}
    rows = {(m["kind"], m["format"], m["source"]): m for m in inventory(env, "list_models")["models"]}
    assert set(rows) == {(KIND, "onnx", "converted"), (KIND, "safetensors", "hub")}
    assert rows[(KIND, "onnx", "converted")] == {"name": ENGLISH.name, "path": first["path"], "kind": KIND, "format": "onnx",
                                                 "source": "converted", "size_bytes": rows[(KIND, "onnx", "converted")]["size_bytes"]}
    assert 100_000_000 < rows[(KIND, "onnx", "converted")]["size_bytes"] < rows[(KIND, "safetensors", "hub")]["size_bytes"]

    inventory(env, "delete_model", first["path"])
    assert not os.path.lexists(first["path"])
    assert [m["source"] for m in inventory(env, "list_models")["models"]] == ["hub"]
    # Deleted, it is made again from the checkpoint the hub cache kept, offline too.
    assert inventory(offline, "ensure_aligner") == {"path": first["path"], "fetched": True}

    # A conversion in an older format is not used: it is built again in its place.
    made_from = Path(first["path"]) / store.MADE_FROM
    made_from.write_text(json.dumps({**json.loads(made_from.read_text()), "format": FORMAT - 1}))
    assert present_model(ENGLISH.name, Places.of(env)) is None
    assert inventory(offline, "ensure_aligner") == {"path": first["path"], "fetched": True}
    assert json.loads(made_from.read_text())["format"] == FORMAT


def test_a_transcription_gets_a_missing_aligner_ready_telling_its_steps_and_cancel_leaves_none(tmp_path):
    # The recognition model comes from this machine's hub cache (converted first on a machine whose hub
    # holds only its checkpoint), the aligner is not converted yet.
    env = {"HF_HOME": str(hub_cache().parent), "XDG_DATA_HOME": str(tmp_path / "data"), "XDG_CACHE_HOME": str(tmp_path / "cache")}
    media, _ = speech_with_pauses(tmp_path / "talk.wav", ["good morning everyone", "thank you for listening"], [0.8])
    places = Places.of(env)

    def start() -> int:
        return post(url, "/transcribe/jobs", {"file_path": str(media), "model": "base"}).json()["id"]

    with running_service(env) as (url, _):
        job = start()
        aligning = ("converting", "aligner")
        seen = follow(url, job, lambda r: (r["stage"], r["model_kind"]) == aligning or r["stage"] in ("done", "failed"))[-1]
        assert seen["stage"] == "converting" and seen["model_kind"] == "aligner", seen
        # The cancel answers once the job's process has ended.
        assert post(url, f"/transcribe/jobs/{job}/cancel", {}).json() == {"stage": "cancelled"}
        assert present_model(ENGLISH.name, places) is None, "a conversion stopped half-way leaves no aligner"

        reports = follow(url, start(), lambda r: r["stage"] in ("done", "failed"))
    assert reports[-1]["stage"] == "done", reports[-1]["error"]
    assert {r["model_kind"] for r in reports if r["stage"] == "converting"} == {"aligner"}
    assert all(r["model_kind"] is None for r in reports if r["stage"] not in ("downloading", "converting"))
    words = reports[-1]["result"]["words"]
    assert words and not any(w.get("unaligned") for w in words), "its words are aligned"
    assert present_model(ENGLISH.name, places) is not None
