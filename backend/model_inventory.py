"""The models stored on this machine: listing them, deleting one, checking a folder the user chose,
and making sure a recognition model or a local language model is here (fetching and converting it
when it is not). With the environment variable QUILLCUT_PROGRESS_FD naming an open descriptor, the
fetching and converting report their progress there."""

import json
from pathlib import Path

from engine.ai import language_models
from engine.base.errors import EngineError
from engine.base.progress_lines import ProgressLines
from engine.base.script import main
from engine.models.inventory import delete, language_model_files, listed
from engine.models.places import Places
from engine.speech import models as recognition_models
from engine.speech.models import candidates, no_model_in, user_folder


def _stored(folders: list[str]):
    places = Places.of()
    return listed(candidates(places, folders) + language_models.candidates(places) + language_model_files(places.models))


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


def _ensured(kind, name: str) -> dict:
    places = Places.of()
    present = kind.present_model(name, places)
    path = present or kind.obtain_model(name, places, ProgressLines().step)
    return {"path": str(path), "fetched": present is None}


def ensure_model(name: str = recognition_models.DEFAULT) -> dict:
    return _ensured(recognition_models, name)


def ensure_language_model(name: str = language_models.DEFAULT) -> dict:
    return _ensured(language_models, name)


if __name__ == "__main__":
    main({"list_models": list_models, "delete_model": delete_model, "inspect_model_folder": inspect_model_folder,
          "ensure_model": ensure_model, "ensure_language_model": ensure_language_model})
