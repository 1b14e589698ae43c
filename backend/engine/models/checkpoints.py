"""An original checkpoint folder as the conversions read it: its weights by module name, its JSON
files and its tokenizer's tokens in id order."""

import json
import re
from pathlib import Path

import numpy

from engine.base.errors import EngineError
from engine.models.safetensors import read_checkpoint

_WEIGHT_FILES = re.compile(r"^model(-\d+-of-\d+)?\.safetensors(\.index\.json)?$")


def checkpoint_files(listed: list[str], source_files: tuple[str, ...]) -> list[str]:
    """The files of an original checkpoint that a conversion reads: its `source_files`, then one weights
    file, or an index and its shards."""
    weights = ["model.safetensors"] if "model.safetensors" in listed else [file for file in listed if _WEIGHT_FILES.match(file)]
    return [file for file in listed if file in source_files] + weights


def is_checkpoint_of(folder: Path, model_type: str, files: tuple[str, ...]) -> bool:
    """Whether a folder holds an original checkpoint of a model type (as its config.json names it), with
    safetensors weights and the other `files` a conversion reads."""
    try:
        config = json.loads((folder / "config.json").read_text())
    except (OSError, ValueError):
        return False
    weights = (folder / "model.safetensors").is_file() or (folder / "model.safetensors.index.json").is_file()
    return isinstance(config, dict) and config.get("model_type") == model_type and weights and \
        all((folder / name).is_file() for name in files)


class Weights:
    """The checkpoint's tensors by the names of the model's modules, whether or not they start with "model."."""

    def __init__(self, folder: Path, what: str):
        self._tensors = {name.removeprefix("model."): value for name, value in read_checkpoint(folder).items()}
        self._what = what

    def __call__(self, name: str) -> numpy.ndarray:
        try:
            return self._tensors[name]
        except KeyError:
            raise EngineError(f"{self._what} has no weight {name}") from None

    def has(self, name: str) -> bool:
        return name in self._tensors


def read_json(folder: Path, name: str, what: str) -> dict:
    try:
        found = json.loads((folder / name).read_text())
    except (OSError, ValueError) as failure:
        raise EngineError(f"{what} in {folder} has no readable {name}: {failure}") from None
    if not isinstance(found, dict):
        raise EngineError(f"{what} in {folder} has a {name} that is no JSON object")
    return found


def tokens_by_id(folder: Path) -> tuple[list[str], dict[str, int]]:
    """The tokenizer's tokens, added ones included, in id order; and the id of each."""
    from tokenizers import Tokenizer

    ids = Tokenizer.from_file(str(folder / "tokenizer.json")).get_vocab(with_added_tokens=True)
    return [token for token, _ in sorted(ids.items(), key=lambda item: item[1])], ids


def token_text(token: object) -> str:
    """A special token of a tokenizer's settings, which name it as text or as an object with its content."""
    text = token.get("content") if isinstance(token, dict) else token
    return text if isinstance(text, str) else ""
