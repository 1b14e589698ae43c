"""The word aligner's acoustic models: which model aligns the words of which language, and where each
model's folder comes from.

A model is made once from its original checkpoint on the model hub (a wav2vec 2.0 CTC model, found in
the hub cache or fetched into it and checked against the hub's hashes): its weights are built into an
ONNX graph and quantised to 8 bits (378 MB of safetensors give 122 MB, with no measurable change in the
word edges), and the graph and its vocabulary are stored whole in the application's models folder.
"""

import json
import shutil
from collections.abc import Callable
from dataclasses import dataclass
from pathlib import Path

import numpy

from engine.base.errors import EngineError
from engine.models.checkpoints import is_checkpoint_of, read_json
from engine.models.conversion import OnStep, converted_from_hub
from engine.models.hub import repo_folder
from engine.models.inventory import Candidate, catalogue_places
from engine.models.places import Places
from engine.models.safetensors import read_checkpoint
from engine.models.store import MADE_FROM, is_stored, stored_ready

KIND = "aligner"
GRAPH, VOCABULARY = "model.onnx", "vocab.json"
FORMAT = 2
"""Changes whenever the graph built from the weights does, so that an older conversion is built again."""
SOURCE_FILES = ("config.json", "vocab.json")


@dataclass(frozen=True)
class AlignerModel:
    name: str
    """What the inventory calls the model."""
    repository: str
    """The hub repository of its original checkpoint."""
    languages: frozenset[str]
    """The languages whose words its vocabulary spells."""


ENGLISH = AlignerModel("wav2vec2-base-960h", "facebook/wav2vec2-base-960h", frozenset({"en"}))
CATALOGUE = (ENGLISH,)
"""English alone: no multilingual character model is offered, so words of other languages keep the recogniser's edges."""
_BY_NAME = {model.name: model for model in CATALOGUE}


def model_for(language: str | None) -> AlignerModel | None:
    """The model that aligns words of the language, or None when there is none for it."""
    return next((model for model in CATALOGUE if language in model.languages), None)


def aligned_languages() -> list[str]:
    return sorted({language for model in CATALOGUE for language in model.languages})


def model_of(name: str) -> AlignerModel:
    model = _BY_NAME.get(name)
    if model is None:
        raise EngineError(f'Unknown word aligner "{name}"; the aligners are: {", ".join(_BY_NAME)}')
    return model


def is_ready(folder: Path) -> bool:
    """Whether a stored model has its graph and vocabulary, built in this format."""
    try:
        made_in = json.loads((folder / MADE_FROM).read_text()).get("format")
    except (OSError, ValueError, AttributeError):
        return False
    return made_in == FORMAT and (folder / GRAPH).is_file() and (folder / VOCABULARY).is_file()


def present_model(name: str, places: Places) -> Path | None:
    """The folder of a model that is on this machine ready to load, or None."""
    return stored_ready(places.stored(KIND, model_of(name).name), is_ready)


def obtain_model(name: str, places: Places | None = None, on_step: OnStep = lambda stage, done, total: None) -> Path:
    """The folder of a model ready to load: found on this machine, or made once from its checkpoint."""
    model = model_of(name)
    places = places or Places.of()
    target = places.stored(KIND, model.name)
    if stored_ready(target, is_ready):
        return target
    if target and is_stored(target):
        # A conversion in an older format: the one built now takes its place.
        shutil.rmtree(target)
    try:
        return converted_from_hub(model.repository, SOURCE_FILES, lambda folder: is_checkpoint_of(folder, "wav2vec2", SOURCE_FILES),
                                  _convert, target, places.hub, on_step, {"format": FORMAT})
    except EngineError as failure:
        raise EngineError(f"The word aligner {model.repository} is not on this machine and could not be made: {failure}") from None
    except Exception as failure:  # noqa: BLE001 - a conversion that fails in its libraries means the same to the user
        raise EngineError(f"The word aligner {model.repository} could not be converted: {failure}") from None


def _convert(snapshot: Path, target: Path, on_share: Callable[[float], None]) -> None:
    # Imported here: building a graph needs the onnx package, running one does not.
    import onnx

    from engine.speech.aligner_graph import build
    from engine.speech.onnx_runtime import onnxruntime

    onnxruntime()
    from onnxruntime.quantization import QuantType, quantize_dynamic

    full = target / "full.onnx"
    # In one statement, so that neither the weights nor the whole graph are held while it is quantised.
    onnx.save(build({name: tensor.astype(numpy.float32, copy=False) for name, tensor in read_checkpoint(snapshot).items()},
                    read_json(snapshot, "config.json", "The word aligner's checkpoint")), full)
    on_share(0.5)
    # Only the matrix products go to 8 bits: the convolutions are a small share of the time and of the size.
    quantize_dynamic(full, target / GRAPH, op_types_to_quantize=["MatMul"], weight_type=QuantType.QInt8)
    full.unlink()
    shutil.copyfile(snapshot / "vocab.json", target / VOCABULARY)
    on_share(1.0)


def candidates(places: Places) -> list[Candidate]:
    """Every place that may hold a word aligner: this program's conversions, then the original
    checkpoints in the hub cache."""
    return [candidate for model in CATALOGUE for candidate in catalogue_places(
        model.name, KIND, places.stored(KIND, model.name), [(repo_folder(model.repository, places.hub), "safetensors")], "onnx")]
