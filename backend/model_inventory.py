"""The models stored on this machine: listing them, deleting one, checking a folder the user chose,
and making sure a recognition model is here (fetching and converting it when it is not)."""

import json
from pathlib import Path

from engine.base.errors import EngineError
from engine.base.script import main
from engine.models.inventory import delete, language_model_files, listed
from engine.speech.models import Places, candidates, no_model_in, obtain_model, present_model, user_folder


def _stored(folders: list[str]):
    places = Places.of()
    return listed(candidates(places, folders) + language_model_files(places.models))


def _folders(text: str) -> list[str]:
    try:
        folders = json.loads(text)
    except ValueError:
        folders = None
    if not isinstance(folders, list) or not all(isinstance(f, str) for f in folders):
        raise EngineError("The model folders must be a JSON list of paths")
    return folders


def list_models(folders: str = "[]") -> dict:
    return {"models": [model.as_record() for model in _stored(_folders(folders))]}


def delete_model(path: str) -> dict:
    delete(path, _stored([]))
    return {}


def inspect_model_folder(path: str) -> dict:
    found = listed([c for c in [user_folder(Path(path))] if c])
    if not found:
        raise no_model_in(Path(path))
    return {"model": found[0].as_record()}


def ensure_model(name: str) -> dict:
    places = Places.of()
    present = present_model(name, places)
    path = present or obtain_model(name, places)
    return {"path": str(path), "fetched": present is None}


if __name__ == "__main__":
    main({"list_models": list_models, "delete_model": delete_model, "inspect_model_folder": inspect_model_folder,
          "ensure_model": ensure_model})
