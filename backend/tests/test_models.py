"""Where recognition models are stored, and the models shipped in packages placed there."""

import os
from pathlib import Path

import pytest

from engine.base.errors import EngineError
from engine.speech.bundled_models import place_bundled
from engine.speech.models import cached_model, hub_cache, model_folder


@pytest.mark.parametrize(
    ("env", "expected"),
    [
        ({"HF_HOME": "/data/hf", "XDG_CACHE_HOME": "/cache"}, Path("/data/hf/hub")),
        ({"HF_HOME": "relative"}, Path("relative/hub")),
        ({"XDG_CACHE_HOME": "/cache"}, Path("/cache/huggingface/hub")),
        ({}, Path.home() / ".cache/huggingface/hub"),
    ],
)
def test_hub_cache_is_found_like_the_model_inventory_finds_it(env, expected):
    assert hub_cache(env) == expected


@pytest.mark.parametrize(
    ("name", "folder"),
    [
        ("base", "models--Systran--faster-whisper-base"),
        ("distil-small.en", "models--Systran--faster-distil-whisper-small.en"),
        ("large", "models--Systran--faster-whisper-large-v3"),
    ],
)
def test_model_names_map_to_hub_folders(tmp_path, name, folder):
    assert model_folder(name, tmp_path) == tmp_path / folder


def test_unknown_model_names_are_refused_with_the_known_ones():
    with pytest.raises(EngineError, match=r'Unknown speech recognition model "huge".*tiny, tiny\.en, base'):
        model_folder("huge", Path("/nowhere"))


def test_bundled_model_is_placed_in_the_hub_layout_and_found_again(tmp_path):
    snapshot = place_bundled("tiny.en", tmp_path)
    folder = tmp_path / "models--Systran--faster-whisper-tiny.en"
    assert snapshot == folder / "snapshots" / (folder / "refs" / "main").read_text()
    assert cached_model("tiny.en", tmp_path) == snapshot
    for link in snapshot.iterdir():
        assert link.is_symlink() and not Path(os.readlink(link)).is_absolute()
        assert link.resolve().parent == folder / "blobs"
    assert (snapshot / "model.bin").stat().st_size > 70_000_000

    blobs = sorted(path.name for path in (folder / "blobs").iterdir())
    (snapshot / "model.bin").unlink()
    assert cached_model("tiny.en", tmp_path) is None
    assert place_bundled("tiny.en", tmp_path) == snapshot
    assert sorted(path.name for path in (folder / "blobs").iterdir()) == blobs
    assert [path.name for path in (folder / "snapshots").iterdir()] == [snapshot.name]


def test_a_model_no_package_ships_is_not_placed(tmp_path):
    assert place_bundled("small", tmp_path) is None
    assert not any(tmp_path.iterdir())
