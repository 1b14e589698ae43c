"""Recognition models: fetched from the hub once, converted into the recogniser's format and stored whole,
listed and deleted in every format, and taken from a folder the user chose."""

import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

import numpy
import pytest

from engine.ai import language_models
from engine.base.errors import EngineError
from engine.models import store
from engine.models.hub import check_snapshot, hub_cache
from engine.models.inventory import delete, language_model_files, listed
from engine.models.places import Places
from engine.models.safetensors import read_tensors
from engine.speech.models import CATALOGUE, KIND, candidates, model_of, obtain_model, present_model

ROOT = Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "backend" / "model_inventory.py"
SENTENCE = "We could start the meeting now. The budget is ready."


def inventory(env: dict, function: str, *args: str) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, str(SCRIPT), function, *args], capture_output=True, text=True,
                          env={**os.environ, "PYTHONPATH": str(ROOT / "backend"), **env})


def answer(done: subprocess.CompletedProcess) -> dict:
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


@pytest.fixture(scope="module")
def fetched(tmp_path_factory):
    """tiny.en fetched into an empty hub cache and converted, by the script the set-up runs."""
    home = tmp_path_factory.mktemp("models")
    env = {"HF_HOME": str(home / "hf"), "XDG_DATA_HOME": str(home / "data")}
    first = answer(inventory(env, "ensure_model", "tiny.en"))
    return env, first


def files_below(folder: Path) -> set[str]:
    return {str(path.relative_to(folder)) for path in folder.rglob("*")}


def test_an_empty_hub_cache_fetches_the_original_once_and_converts_it(fetched):
    env, first = fetched
    hub = Path(env["HF_HOME"]) / "hub"
    converted = Path(env["XDG_DATA_HOME"]) / "com.quillcut.app" / "models" / "whisper" / "tiny.en"
    assert first == {"path": str(converted), "fetched": True}
    # The hub has no ready conversion for this machine, so its original checkpoint was fetched.
    assert [path.name for path in hub.glob("models--*")] == ["models--openai--whisper-tiny.en"]
    assert {"model.bin", "config.json", "vocabulary.json", "tokenizer.json", "preprocessor_config.json", store.MADE_FROM} \
        == {path.name for path in converted.iterdir()}
    made_from = json.loads((converted / store.MADE_FROM).read_text())
    assert made_from["repository"] == "openai/whisper-tiny.en" and len(made_from["files"]["model.safetensors"]) == 64

    before = files_below(hub), files_below(converted.parent)
    again = answer(inventory({**env, "HF_HUB_OFFLINE": "1"}, "ensure_model", "tiny.en"))
    assert again == {"path": str(converted), "fetched": False}
    assert (files_below(hub), files_below(converted.parent)) == before


def test_the_converted_model_transcribes_real_speech(fetched, tmp_path):
    from engine.speech.recognition import Recogniser
    from engine.speech.transcription import TranscriptionRun

    speech = tmp_path / "speech.wav"
    subprocess.run(["espeak-ng", "-v", "en-us", "-s", "150", "-w", str(speech), SENTENCE], check=True)
    path = fetched[1]["path"]
    words = [w.word.strip(" .,").lower() for w in TranscriptionRun(Recogniser(path)).transcribe(speech).words]
    assert {"start", "meeting", "budget", "ready"} <= set(words)


def test_a_conversion_stopped_half_way_leaves_nothing_that_looks_like_a_model(fetched, tmp_path, monkeypatch):
    env, _ = fetched
    places = Places(Path(env["HF_HOME"]) / "hub", tmp_path / "models")

    def stop(stage, done, total):
        if stage == "converting" and done == 50:
            raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        obtain_model("tiny.en", places, stop)
    assert present_model("tiny.en", places) is None
    assert not any((tmp_path / "models" / "whisper").iterdir())

    # A run that was killed leaves its hidden folder; the next run takes no notice of it, then removes it.
    ended = subprocess.Popen(["true"])
    ended.wait()
    dead = ended.pid
    abandoned = tmp_path / "models" / "whisper" / f".tiny.en.partial-{dead}"
    shutil.copytree(fetched[1]["path"], abandoned)
    (abandoned / store.MADE_FROM).unlink()
    assert present_model("tiny.en", places) is None
    assert listed(candidates(places, [])) == [m for m in listed(candidates(places, [])) if m.source == "hub"]
    assert obtain_model("tiny.en", places) == places.stored(KIND, "tiny.en")
    assert [path.name for path in (tmp_path / "models" / "whisper").iterdir()] == ["tiny.en"]


def test_a_fetched_file_that_does_not_match_the_hubs_hash_is_refused_and_removed(fetched, tmp_path):
    snapshot = next((Path(fetched[0]["HF_HOME"]) / "hub" / "models--openai--whisper-tiny.en" / "snapshots").iterdir())
    copy = tmp_path / "snapshot"
    blobs = tmp_path / "blobs"
    blobs.mkdir()
    copy.mkdir()
    for name in ("config.json", "model.safetensors"):
        blob = (snapshot / name).resolve()
        shutil.copyfile(blob, blobs / blob.name)
        (copy / name).symlink_to(blobs / blob.name)
    check_snapshot(copy, ["config.json", "model.safetensors"])
    with (copy / "config.json").open("a") as changed:
        changed.write(" ")
    with pytest.raises(EngineError, match="does not match the hub's hash"):
        check_snapshot(copy, ["config.json", "model.safetensors"])
    assert not (copy / "config.json").exists() and (copy / "model.safetensors").exists()


def test_a_model_the_hub_cannot_give_fails_naming_both_repositories_and_stores_nothing(tmp_path):
    env = {"HF_HOME": str(tmp_path / "hf"), "XDG_DATA_HOME": str(tmp_path / "data"), "HF_HUB_OFFLINE": "1"}
    done = inventory(env, "ensure_model", "large-v2")
    assert done.returncode == 1
    assert "Systran/faster-whisper-large-v2" in done.stderr and "openai/whisper-large-v2" in done.stderr
    assert not (tmp_path / "data").exists()


def _fake_hub_folder(folder: Path, size: int) -> None:
    (folder / "blobs").mkdir(parents=True)
    (folder / "blobs" / "a").write_bytes(b"x" * size)
    (folder / "snapshots" / "rev").mkdir(parents=True)
    (folder / "snapshots" / "rev" / "model.bin").symlink_to("../../blobs/a")


def test_the_inventory_lists_and_deletes_every_catalogue_model_of_both_kinds_in_both_formats(tmp_path):
    hub, models = tmp_path / "hf" / "hub", tmp_path / "data" / "com.quillcut.app" / "models"
    env = {"HF_HOME": str(tmp_path / "hf"), "XDG_DATA_HOME": str(tmp_path / "data")}
    for i, model in enumerate(CATALOGUE):
        _fake_hub_folder(hub / ("models--" + model.converted.replace("/", "--")), 100 + i)
        _fake_hub_folder(hub / ("models--" + model.original.replace("/", "--")), 200 + i)
        (models / KIND / model.name / store.MADE_FROM).parent.mkdir(parents=True)
        (models / KIND / model.name / store.MADE_FROM).write_text("{}")
    for i, model in enumerate(language_models.CATALOGUE):
        _fake_hub_folder(hub / ("models--" + model.repository.replace("/", "--")), 300 + i)
        (models / "llm" / model.name).mkdir(parents=True)
        (models / "llm" / model.name / store.MADE_FROM).write_text("{}")
    (models / "mistral.gguf").write_bytes(b"m" * 7)
    (models / "upper.GGUF").write_bytes(b"u")
    user_folder = tmp_path / "my whisper"
    user_folder.mkdir()
    for name in ("config.json", "model.bin", "tokenizer.json", "vocabulary.txt"):
        (user_folder / name).write_text("x")

    found = answer(inventory(env, "list_models", json.dumps([str(user_folder), str(tmp_path / "nothing")])))["models"]
    rows = {(m["name"], m["format"], m["source"]): m for m in found}
    for i, model in enumerate(CATALOGUE):
        assert rows[(model.name, "ctranslate2", "hub")]["size_bytes"] == 100 + i
        assert rows[(model.name, "safetensors", "hub")]["size_bytes"] == 200 + i
        assert rows[(model.name, "ctranslate2", "converted")]["kind"] == "whisper"
    assert {"distil-large-v3", "large-v3-turbo", "distil-small.en"} <= {name for name, _, _ in rows}
    assert rows[("my whisper", "ctranslate2", "folder")]["path"] == str(user_folder)
    for i, model in enumerate(language_models.CATALOGUE):
        assert rows[(model.name, "safetensors", "hub")]["size_bytes"] == 300 + i
        assert rows[(model.name, "ctranslate2", "converted")]["kind"] == "llm"
    assert rows[("mistral.gguf", "gguf", "converted")]["size_bytes"] == 7
    assert len(found) == 3 * len(CATALOGUE) + 2 * len(language_models.CATALOGUE) + 2

    for model in found:
        done = inventory(env, "delete_model", model["path"])
        if model["source"] == "folder":
            assert "is not one of the listed models" in done.stderr and user_folder.exists()
        else:
            assert done.returncode == 0, done.stderr
            assert not os.path.lexists(model["path"])
    assert [m["source"] for m in answer(inventory(env, "list_models", json.dumps([str(user_folder)])))["models"]] == ["folder"]
    assert "Model path not found" in inventory(env, "delete_model", found[0]["path"]).stderr
    for other in (hub, models, tmp_path / "data"):
        assert "is not one of the listed models" in inventory(env, "delete_model", str(other)).stderr
        assert other.exists()


def test_a_folder_the_user_chose_is_used_as_it_is_or_converted_once(fetched, tmp_path):
    env, first = fetched
    places = Places(tmp_path / "empty hub", tmp_path / "models")
    ready = tmp_path / "copied model"
    shutil.copytree(first["path"], ready)
    assert obtain_model(str(ready), places) == ready

    checkpoint = tmp_path / "copied checkpoint"
    snapshot = next((Path(env["HF_HOME"]) / "hub" / "models--openai--whisper-tiny.en" / "snapshots").iterdir())
    shutil.copytree(snapshot, checkpoint, symlinks=False)
    described = answer(inventory(env, "inspect_model_folder", str(checkpoint)))["model"]
    assert (described["name"], described["format"], described["source"]) == ("copied checkpoint", "safetensors", "folder")
    converted = obtain_model(str(checkpoint), places)
    assert converted.parent == places.models / "whisper" and store.is_stored(converted)
    assert obtain_model(str(checkpoint), places) == converted == present_model(str(checkpoint), places)
    assert "holds no speech recognition model" in inventory(env, "inspect_model_folder", str(tmp_path)).stderr


@pytest.mark.parametrize(("name", "expected"), [
    ("base", "openai/whisper-base"),
    ("large", "openai/whisper-large-v3"),
    ("distil-small.en", "distil-whisper/distil-small.en"),
])
def test_model_names_and_aliases_name_their_repositories(name, expected):
    assert model_of(name).original == expected


def test_unknown_model_names_are_refused_with_the_known_ones():
    with pytest.raises(EngineError, match=r'Unknown speech recognition model "huge".*tiny, base, small'):
        model_of("huge")


@pytest.mark.parametrize(
    ("env", "expected"),
    [
        ({"HF_HOME": "/data/hf", "XDG_CACHE_HOME": "/cache"}, Path("/data/hf/hub")),
        ({"HF_HOME": "relative"}, Path("relative/hub")),
        ({"XDG_CACHE_HOME": "/cache"}, Path("/cache/huggingface/hub")),
        ({}, Path.home() / ".cache/huggingface/hub"),
    ],
)
def test_hub_cache_is_found_as_the_hub_client_finds_it(env, expected):
    assert hub_cache(env) == expected


@pytest.mark.parametrize(("env", "expected"), [
    ({"XDG_DATA_HOME": "/data", "HOME": "/home/u"}, Path("/data/com.quillcut.app/models")),
    ({"XDG_DATA_HOME": "relative", "HOME": "/home/u"}, Path("/home/u/.local/share/com.quillcut.app/models")),
    ({}, None),
])
def test_the_models_folder_is_in_the_application_data_folder(env, expected):
    assert store.models_folder(env) == expected


def test_safetensors_tensors_are_read_in_their_types(tmp_path):
    values = numpy.array([[1.5, -2.0], [0.25, 3.0]], dtype=numpy.float32)
    tensors = {"f32": ("F32", values.tobytes()), "f16": ("F16", values.astype(numpy.float16).tobytes()),
               "bf16": ("BF16", (values.view(numpy.uint32) >> 16).astype(numpy.uint16).tobytes())}
    header, data, offset = {}, b"", 0
    for name, (dtype, raw) in tensors.items():
        header[name] = {"dtype": dtype, "shape": [2, 2], "data_offsets": [offset, offset + len(raw)]}
        data, offset = data + raw, offset + len(raw)
    text = json.dumps({"__metadata__": {"format": "pt"}, **header}).encode()
    path = tmp_path / "model.safetensors"
    path.write_bytes(len(text).to_bytes(8, "little") + text + data)
    read = read_tensors(path)
    assert sorted(read) == ["bf16", "f16", "f32"]
    for name in read:
        assert numpy.array_equal(read[name].astype(numpy.float32), values), name
    (tmp_path / "broken.safetensors").write_bytes(b"\xff" * 16)
    with pytest.raises(EngineError, match="not a safetensors file"):
        read_tensors(tmp_path / "broken.safetensors")


def test_language_model_files_are_gguf_files_only(tmp_path):
    for name in ("mistral.gguf", "upper.GGUF", "notes.txt"):
        (tmp_path / name).write_text("x")
    assert [c.name for c in language_model_files(tmp_path)] == ["mistral.gguf"]
    assert language_model_files(tmp_path / "missing") == [] == language_model_files(None)
    with pytest.raises(EngineError, match="Model path not found"):
        delete(str(tmp_path / "missing"), [])


class FakeHub:
    """A model hub on a loopback port that serves one repository's files with their hashes as etags,
    and refuses every other repository as the hub refuses one it will not give."""

    REVISION = "0123456789abcdef0123456789abcdef01234567"

    def __init__(self, repo: str, files: dict[str, bytes], etags: dict[str, str]):
        import hashlib
        import threading
        from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

        def etag(name: str, data: bytes) -> str:
            if name.endswith((".bin", ".safetensors")):
                return hashlib.sha256(data).hexdigest()
            return hashlib.sha1(b"blob %d\0" % len(data) + data).hexdigest()

        self.fetched: list[str] = []
        tags = {name: etags.get(name) or etag(name, data) for name, data in files.items()}
        hub = self

        class Handler(BaseHTTPRequestHandler):
            def _answer(self, body: bool) -> None:
                path = self.path.split("?")[0]
                info = f"/api/models/{repo}"
                prefix = f"/{repo}/resolve/"
                if path in (info, f"{info}/revision/main"):
                    data = json.dumps({"id": repo, "sha": FakeHub.REVISION,
                                       "siblings": [{"rfilename": name} for name in files]}).encode()
                    headers = {"Content-Type": "application/json"}
                elif path.startswith(prefix) and path.rsplit("/", 1)[1] in files:
                    name = path.rsplit("/", 1)[1]
                    data = files[name]
                    headers = {"ETag": f'"{tags[name]}"', "X-Repo-Commit": FakeHub.REVISION}
                    if body:
                        hub.fetched.append(name)
                else:
                    self.send_response(403)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                self.send_response(200)
                for key, value in {**headers, "Content-Length": str(len(data))}.items():
                    self.send_header(key, value)
                self.end_headers()
                if body:
                    self.wfile.write(data)

            def do_GET(self):
                self._answer(True)

            def do_HEAD(self):
                self._answer(False)

            def log_message(self, *args):
                pass

        self.server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}"
        threading.Thread(target=self.server.serve_forever, args=(0.05,), daemon=True).start()

    def close(self) -> None:
        self.server.shutdown()
        self.server.server_close()


@pytest.fixture
def ready_conversion(fetched):
    """The files of a CTranslate2 model, as the hub's ready conversion holds them."""
    folder = Path(fetched[1]["path"])
    return {path.name: path.read_bytes() for path in folder.iterdir() if path.name != store.MADE_FROM}


def test_the_hubs_ready_conversion_is_fetched_where_it_can_be_and_used_as_it_is(ready_conversion, tmp_path):
    hub = FakeHub("Systran/faster-whisper-tiny.en", ready_conversion, {})
    env = {"HF_HOME": str(tmp_path / "hf"), "XDG_DATA_HOME": str(tmp_path / "data"), "HF_ENDPOINT": hub.url}
    try:
        first = answer(inventory(env, "ensure_model", "tiny.en"))
        again = answer(inventory(env, "ensure_model", "tiny.en"))
    finally:
        hub.close()
    snapshot = tmp_path / "hf" / "hub" / "models--Systran--faster-whisper-tiny.en" / "snapshots" / FakeHub.REVISION
    assert first == {"path": str(snapshot), "fetched": True} and again == {"path": str(snapshot), "fetched": False}
    assert sorted(hub.fetched) == sorted(ready_conversion)
    assert not (tmp_path / "data").exists()


def test_a_fetched_file_unlike_the_hubs_hash_is_removed_and_the_model_refused(ready_conversion, tmp_path):
    hub = FakeHub("Systran/faster-whisper-tiny.en", ready_conversion, {"model.bin": "ab" * 32})
    env = {"HF_HOME": str(tmp_path / "hf"), "XDG_DATA_HOME": str(tmp_path / "data"), "HF_ENDPOINT": hub.url}
    try:
        done = inventory(env, "ensure_model", "tiny.en")
    finally:
        hub.close()
    assert done.returncode == 1 and "model.bin" in done.stderr and "does not match the hub's hash" in done.stderr
    blobs = tmp_path / "hf" / "hub" / "models--Systran--faster-whisper-tiny.en" / "blobs"
    assert "ab" * 32 not in [path.name for path in blobs.iterdir()]
    assert not (tmp_path / "data").exists()
