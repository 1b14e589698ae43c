"""The local language models: the catalogue of those the AI tools run on this machine, and where
each model's folder comes from.

A model is a CTranslate2 folder with the tokenizer and chat template beside it. It is made once
from the original checkpoint on the model hub, which is found in the hub cache or fetched into it,
and kept in the application's models folder, stored whole.
"""

from dataclasses import dataclass
from pathlib import Path

from engine.ai import llama_conversion
from engine.base.errors import EngineError
from engine.models.checkpoints import checkpoint_files
from engine.models.conversion import OnStep, hub_checkpoint, stored_conversion
from engine.models.hub import repo_folder
from engine.models.inventory import Candidate, catalogue_places
from engine.models.places import Places
from engine.models.store import is_stored

KIND = "llm"


@dataclass(frozen=True)
class LanguageModel:
    name: str
    """What the AI tools and the settings call the model."""
    repository: str
    """The hub repository of its original checkpoint, converted here."""
    size: str
    """About how much it takes to download, and again to store."""
    note: str
    """What it is good for, beside the other."""


CATALOGUE: tuple[LanguageModel, ...] = (
    LanguageModel("SmolLM2-360M-Instruct", "HuggingFaceTB/SmolLM2-360M-Instruct", "~720 MB",
                  "picks the better passages and writes the better titles"),
    LanguageModel("SmolLM2-135M-Instruct", "HuggingFaceTB/SmolLM2-135M-Instruct", "~270 MB",
                  "more than twice as fast, for slow machines; its choices are rougher"),
)
DEFAULT = "SmolLM2-360M-Instruct"
"""Chosen by the language model benchmark: it ranked passages as a listener would where the smaller
one did not, and is quick enough on two cores."""
_BY_NAME = {model.name: model for model in CATALOGUE}
_READY_FILES = ("config.json", "model.bin", "vocabulary.json", *llama_conversion.COPIED)


def model_of(name: str) -> LanguageModel:
    model = _BY_NAME.get(name)
    if model is None:
        raise EngineError(f'Unknown local language model "{name}"; the models are: {", ".join(_BY_NAME)}')
    return model


def is_ready(folder: Path) -> bool:
    return all((folder / file).is_file() for file in _READY_FILES)


def present_model(name: str, places: Places) -> Path | None:
    """The folder of a model that is on this machine ready to load, or None."""
    stored = places.stored(KIND, model_of(name).name)
    return stored if stored and is_stored(stored) and is_ready(stored) else None


def obtain_model(name: str, places: Places | None = None, on_step: OnStep = lambda stage, done, total: None) -> Path:
    """The folder of a model ready to load: found on this machine, or fetched and converted once."""
    places = places or Places.of()
    found = present_model(name, places)
    if found:
        return found
    model = model_of(name)
    target = places.stored(KIND, model.name)
    if target is None:
        raise EngineError("There is no home folder to keep the local language model in")
    snapshot, made_from = hub_checkpoint(model.repository, lambda listed: checkpoint_files(listed, llama_conversion.SOURCE_FILES),
                                         llama_conversion.is_checkpoint, places.hub, on_step)
    return stored_conversion(snapshot, target, made_from, llama_conversion.convert, on_step)


def catalogue_records(places: Places) -> list[dict]:
    """Each model of the catalogue, and whether it is on this machine ready to use."""
    return [{"name": m.name, "repository": m.repository, "size": m.size, "note": m.note,
             "present": present_model(m.name, places) is not None} for m in CATALOGUE]


def candidates(places: Places) -> list[Candidate]:
    """Every place that may hold a local language model: this program's conversions, then the original
    checkpoints in the hub cache."""
    return [candidate for model in CATALOGUE for candidate in catalogue_places(
        model.name, KIND, places.stored(KIND, model.name), [(repo_folder(model.repository, places.hub), "safetensors")])]
