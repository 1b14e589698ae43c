"""The local language model: fetched from the hub and converted here once, got ready by the service as
a job that can be cancelled, listed and deleted with the other models, and asked for clips and chapter
titles on a real transcript."""

import json
import os
import re
import socket
import subprocess
import sys
from pathlib import Path

import pytest

from engine.ai import language_models
from engine.ai.local_model import LocalModel
from engine.models import store
from engine.speech.models import DEFAULT as RECOGNITION_MODEL
from recorded_speech import recognised_talk
from service_http import get, post, running_service
from test_support.waiting import wait_for

ROOT = Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "backend" / "model_inventory.py"
SMALLEST = "SmolLM2-135M-Instruct"


def inventory(env: dict, function: str, *args: str) -> dict:
    done = subprocess.run([sys.executable, str(SCRIPT), function, *args], capture_output=True, text=True,
                          env={**os.environ, "PYTHONPATH": str(ROOT / "backend"), **env})
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


def _home(tmp_path_factory, name: str) -> dict:
    home = tmp_path_factory.mktemp(name)
    return {"HF_HOME": str(home / "hf"), "XDG_DATA_HOME": str(home / "data")}


@pytest.fixture(scope="module")
def smallest(tmp_path_factory):
    """The smallest local model fetched into an empty hub cache and converted, by the script the service's jobs run."""
    env = _home(tmp_path_factory, "smallest model")
    return env, inventory(env, "ensure_language_model", SMALLEST)


def _files(folder: Path) -> set[str]:
    return {str(path.relative_to(folder)) for path in folder.rglob("*")}


def test_an_empty_hub_cache_fetches_the_checkpoint_once_and_converts_it(smallest):
    env, first = smallest
    converted = Path(env["XDG_DATA_HOME"]) / "com.quillcut.app" / "models" / "llm" / SMALLEST
    assert first == {"path": str(converted), "fetched": True}
    assert {"model.bin", "config.json", "vocabulary.json", "tokenizer.json", "tokenizer_config.json", store.MADE_FROM} \
        == {path.name for path in converted.iterdir()}
    assert json.loads((converted / store.MADE_FROM).read_text())["repository"] == f"HuggingFaceTB/{SMALLEST}"

    hub = Path(env["HF_HOME"]) / "hub"
    before = _files(hub), _files(converted)
    assert inventory({**env, "HF_HUB_OFFLINE": "1"}, "ensure_language_model", SMALLEST) == {"path": str(converted), "fetched": False}
    assert (_files(hub), _files(converted)) == before


def test_the_converted_model_answers_through_its_chat_template(smallest):
    model = LocalModel(Path(smallest[1]["path"]))
    assert "Paris" in model.answer("You answer in one sentence.", "What is the capital of France?")
    assert model.answer("You answer only with JSON.", 'Give the name of a colour as {"colour": "<name>"}.', '{"colour": "') \
        .startswith('{"colour": "')
    paris, berlin = model.yes_odds("You answer questions.", [f"Is {city} the capital of France? Answer Yes or No."
                                                             for city in ("Paris", "Berlin")])
    assert paris > berlin


class _SilentHub:
    """A model hub that takes connections and never answers them."""

    def __enter__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        return f"http://127.0.0.1:{self.listener.getsockname()[1]}"

    def __exit__(self, *failure):
        self.listener.close()


def _job_ends(url: str, job: int) -> dict:
    return wait_for(lambda: (r := get(url, f"/ai/local-models/jobs/{job}").json())["stage"] in ("done", "failed", "cancelled") and r,
                    timeout=600, every=0.2, what="the model job to end")


def test_the_service_gets_a_model_ready_as_a_job_that_can_be_cancelled(tmp_path_factory, smallest):
    env = _home(tmp_path_factory, "fresh machine")
    with _SilentHub() as hub, running_service({**env, "HF_ENDPOINT": hub}) as (url, _):
        assert [m["present"] for m in get(url, "/ai/local-models").json()["models"]] == [False, False]
        started = post(url, "/ai/local-models/jobs", {"model": SMALLEST}).json()
        assert post(url, "/ai/local-models/jobs", {"model": SMALLEST}).json() == {"id": started["id"], "attached": True}
        cancelled = post(url, f"/ai/local-models/jobs/{started['id']}/cancel", {}).json()
        assert cancelled["stage"] == "cancelled"
        assert post(url, "/ai/local-models/jobs", {"model": "SmolLM9"}).json()["error"].startswith('Unknown local language model "SmolLM9"')
    assert not (Path(env["XDG_DATA_HOME"]) / "com.quillcut.app" / "models" / "llm").exists()

    with running_service(smallest[0]) as (url, _):
        listed = {m["name"]: m["present"] for m in get(url, "/ai/local-models").json()["models"]}
        assert listed == {"SmolLM2-360M-Instruct": False, SMALLEST: True}
        job = post(url, "/ai/local-models/jobs", {"model": SMALLEST}).json()["id"]
        assert _job_ends(url, job) == {"model": SMALLEST, "stage": "done", "progress": 100.0, "error": ""}


def test_the_local_models_are_listed_and_deleted_with_the_others(smallest):
    env, first = smallest
    found = [m for m in inventory(env, "list_models")["models"] if m["kind"] == "llm"]
    assert {(m["name"], m["format"], m["source"]) for m in found} == {(SMALLEST, "ctranslate2", "converted"),
                                                                      (SMALLEST, "safetensors", "hub")}
    inventory(env, "delete_model", first["path"])
    assert not Path(first["path"]).exists()
    assert [m["source"] for m in inventory(env, "list_models")["models"] if m["kind"] == "llm"] == ["hub"]


@pytest.fixture(scope="module")
def ten_minutes():
    """Ten minutes of real recorded speech as the default recognition model heard it."""
    from engine.speech.recognition import Recogniser
    from engine.speech.transcription import TranscriptionRun

    recogniser = Recogniser(RECOGNITION_MODEL)
    words = recognised_talk(10, lambda path: [w.as_record() for w in TranscriptionRun(recogniser).transcribe(path).words])
    return [{"index": i, "word": w["word"], "start": w["start"], "end": w["end"]} for i, w in enumerate(words)]


@pytest.fixture(scope="module")
def default_model_service(tmp_path_factory):
    """A service whose default local model was got ready by its own job."""
    with running_service(_home(tmp_path_factory, "default model")) as (url, _):
        job = post(url, "/ai/local-models/jobs", {}).json()["id"]
        assert _job_ends(url, job)["stage"] == "done"
        yield url


def _ends_sentence(words: list[dict], i: int) -> bool:
    """Whether a sentence ends after word i: at an end mark, a pause of two seconds, or the end of the media."""
    return i == len(words) - 1 or bool(re.search(r"[.!?…]$", words[i]["word"])) or words[i + 1]["start"] - words[i]["end"] >= 2


def test_the_default_local_model_suggests_clips_of_whole_sentences_in_a_real_ten_minute_transcript(default_model_service, ten_minutes):
    answer = post(default_model_service, "/ai/create-clip", {"words": ten_minutes, "provider": "local"})
    assert answer.status == 200, answer.body
    clips = answer.json()["clips"]
    assert 1 <= len(clips) <= 5
    starts = {w["start"]: w["index"] for w in ten_minutes}
    ends = {w["end"]: w["index"] for w in ten_minutes}
    for clip, following in zip(clips, clips[1:] + [None], strict=True):
        assert 20 <= clip["endTime"] - clip["startTime"] <= 60
        assert clip["title"].strip() and len(clip["title"].split()) <= 15 and clip["reason"].strip()
        first, last = starts[clip["startTime"]], ends[clip["endTime"]]
        assert (first == 0 or _ends_sentence(ten_minutes, first - 1)) and _ends_sentence(ten_minutes, last), clip
        assert following is None or clip["endTime"] <= following["startTime"]


def test_the_default_local_model_titles_each_chapter_from_what_is_said_in_it(default_model_service, ten_minutes):
    body = {"words": ten_minutes, "provider": "local",
            "chapters": [{"start": 0, "end": 200}, {"start": 200, "end": 400}, {"start": 400, "end": 600}, {"start": 700, "end": 800}]}
    answer = post(default_model_service, "/ai/chapter-titles", body)
    assert answer.status == 200, answer.body
    *said, silent = answer.json()["titles"]
    assert all(title.strip() and len(title.split()) <= 15 for title in said) and silent is None


def test_a_local_model_that_is_not_here_yet_is_refused_with_what_to_do(tmp_path):
    with running_service({"HF_HOME": str(tmp_path / "hf"), "XDG_DATA_HOME": str(tmp_path / "data")}) as (url, _):
        answer = post(url, "/ai/create-clip", {"words": [{"index": 0, "word": "Hi.", "start": 0, "end": 1}], "provider": "local"})
    assert answer.status == 502
    assert answer.json()["error"].startswith(f'The local model "{language_models.DEFAULT}" is not on this machine yet')
