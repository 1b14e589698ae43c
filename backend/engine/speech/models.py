"""The speech recognition models: the catalogue the editor offers, and where each model's folder comes from.

A model is a CTranslate2 folder that faster-whisper loads. It is taken, in this order, from the models
this program converted (the application's models folder), from the hub's ready conversion in the hub
cache or fetched into it, or made once from the original checkpoint, which is found in the hub cache
or fetched into it. A model can also be a folder of the user's own, named by its absolute path: a
CTranslate2 folder is used as it is; an original checkpoint is converted once.
"""

import hashlib
import os
from dataclasses import asdict, dataclass
from pathlib import Path

from engine.base.errors import EngineError
from engine.models.checkpoints import checkpoint_files
from engine.models.conversion import OnStep, hub_checkpoint, stored_conversion
from engine.models.hub import cached_snapshot, fetch, repo_folder
from engine.models.inventory import Candidate, catalogue_places
from engine.models.places import Places
from engine.models.store import is_stored
from engine.speech import whisper_conversion

KIND = "whisper"


@dataclass(frozen=True)
class RecognitionModel:
    name: str
    """What the editor, the service and the scripts call the model."""
    converted: str
    """The hub repository of its ready CTranslate2 conversion."""
    original: str
    """The hub repository of its original checkpoint, converted here when the conversion cannot be fetched."""
    size: str
    """About how much it takes to download and store."""
    languages: str
    """"multilingual" for speech in any language, "English" for a model trained on English alone."""
    note: str
    """How fast and how accurate it is, beside the others."""


CATALOGUE: tuple[RecognitionModel, ...] = (
    RecognitionModel("tiny", "Systran/faster-whisper-tiny", "openai/whisper-tiny", "~75 MB", "multilingual", "fastest, low accuracy"),
    RecognitionModel("base", "Systran/faster-whisper-base", "openai/whisper-base", "~140 MB", "multilingual", "fast, decent accuracy"),
    RecognitionModel("small", "Systran/faster-whisper-small", "openai/whisper-small", "~460 MB", "multilingual",
                     "accurate on single sentences, may leave one out where speech runs on"),
    RecognitionModel("medium", "Systran/faster-whisper-medium", "openai/whisper-medium", "~1.5 GB", "multilingual", "better accuracy"),
    RecognitionModel("large-v2", "Systran/faster-whisper-large-v2", "openai/whisper-large-v2", "~2.9 GB", "multilingual",
                     "high accuracy"),
    RecognitionModel("large-v3", "Systran/faster-whisper-large-v3", "openai/whisper-large-v3", "~2.9 GB", "multilingual",
                     "best overall ★"),
    RecognitionModel("large-v3-turbo", "mobiuslabsgmbh/faster-whisper-large-v3-turbo", "openai/whisper-large-v3-turbo", "~1.6 GB",
                     "multilingual", "fast + accurate ★"),
    RecognitionModel("distil-large-v3", "Systran/faster-distil-whisper-large-v3", "distil-whisper/distil-large-v3", "~1.5 GB",
                     "multilingual", "fast, near large-v3 quality"),
    RecognitionModel("tiny.en", "Systran/faster-whisper-tiny.en", "openai/whisper-tiny.en", "~75 MB", "English", "fastest English"),
    RecognitionModel("base.en", "Systran/faster-whisper-base.en", "openai/whisper-base.en", "~140 MB", "English", "fast English"),
    RecognitionModel("small.en", "Systran/faster-whisper-small.en", "openai/whisper-small.en", "~460 MB", "English", "good English"),
    RecognitionModel("medium.en", "Systran/faster-whisper-medium.en", "openai/whisper-medium.en", "~1.5 GB", "English",
                     "great English"),
    RecognitionModel("distil-small.en", "Systran/faster-distil-whisper-small.en", "distil-whisper/distil-small.en", "~190 MB",
                     "English", "fast English ★"),
    RecognitionModel("distil-medium.en", "Systran/faster-distil-whisper-medium.en", "distil-whisper/distil-medium.en", "~750 MB",
                     "English", "best fast English ★"),
)
ALIASES = {"large": "large-v3"}
"""Names kept for transcripts made with them, each meaning a model of the catalogue."""
DEFAULT = "base"
"""The model a transcription uses until the user chooses another, chosen by the recognition models
benchmark: where speech runs on, small leaves whole sentences out, and tiny gets one word in six wrong
in a voice unlike those it learnt from; base does neither, at under a tenth of real time on two cores."""
_BY_NAME = {model.name: model for model in CATALOGUE}

# A CTranslate2 folder without these cannot be loaded (the vocabulary is .txt or .json).
REQUIRED_FILES = ("config.json", "model.bin", "tokenizer.json")
_READY_FILES = (*REQUIRED_FILES, "vocabulary.txt", "vocabulary.json", "preprocessor_config.json")


def catalogue_records() -> list[dict]:
    return [asdict(model) for model in CATALOGUE]


def is_known(name: str) -> bool:
    """Whether a name is one a transcription accepts: a catalogue name, or the absolute path of a folder."""
    return name in _BY_NAME or name in ALIASES or os.path.isabs(name)


def model_of(name: str) -> RecognitionModel:
    """The catalogue's model of a name; an unknown name is refused with the names there are."""
    model = _BY_NAME.get(ALIASES.get(name, name))
    if model is None:
        known = ", ".join(_BY_NAME)
        raise EngineError(f'Unknown speech recognition model "{name}"; the models are: {known}')
    return model


def is_ready(folder: Path) -> bool:
    """Whether a folder holds a CTranslate2 model faster-whisper loads (links followed)."""
    has_vocabulary = any(path.is_file() for path in folder.glob("vocabulary.*"))
    return has_vocabulary and all((folder / file).is_file() for file in REQUIRED_FILES)


def present_model(name: str, places: Places) -> Path | None:
    """The folder of a model that is on this machine ready to load, or None."""
    if os.path.isabs(name):
        folder = Path(name)
        if is_ready(folder):
            return folder
        stored = _folder_conversion(folder, places)
        return stored if stored and is_stored(stored) else None
    model = model_of(name)
    stored = places.stored(KIND, model.name)
    if stored and is_stored(stored) and is_ready(stored):
        return stored
    return cached_snapshot(model.converted, places.hub, is_ready)


def obtain_model(name: str, places: Places | None = None, on_step: OnStep = lambda stage, done, total: None) -> Path:
    """The folder of a model ready to load: found on this machine, or fetched and converted once."""
    places = places or Places.of()
    found = present_model(name, places)
    if found:
        return found
    if os.path.isabs(name):
        return _convert_folder(Path(name), places, on_step)
    model = model_of(name)
    try:
        snapshot, _ = fetch(model.converted, _ready_files, places.hub, lambda done, total: on_step("downloading", done, total))
        if is_ready(snapshot):
            return snapshot
    except EngineError as refused:
        conversion_refused = refused
    else:
        conversion_refused = EngineError(f"{model.converted} on the hub is no CTranslate2 model")
    try:
        return _convert_original(model, places, on_step)
    except EngineError as failure:
        raise EngineError(f'Speech recognition model "{name}" is not on this machine and could not be made: '
                          f"{conversion_refused}; {failure}") from None


def _ready_files(listed: list[str]) -> list[str]:
    return [file for file in listed if file in _READY_FILES]


def _checkpoint_files(listed: list[str]) -> list[str]:
    return checkpoint_files(listed, whisper_conversion.SOURCE_FILES)


def _convert_original(model: RecognitionModel, places: Places, on_step: OnStep) -> Path:
    target = places.stored(KIND, model.name)
    if target is None:
        raise EngineError("there is no home folder to keep a converted model in")
    snapshot, made_from = hub_checkpoint(model.original, _checkpoint_files, whisper_conversion.is_checkpoint, places.hub, on_step)
    return stored_conversion(snapshot, target, made_from, whisper_conversion.convert, on_step)


def _folder_conversion(folder: Path, places: Places) -> Path | None:
    """Where the conversion of a user's checkpoint folder is kept: named by the folder and its files' sizes
    and times, so a changed checkpoint is converted again."""
    if places.models is None or not folder.is_dir():
        return None
    digest = hashlib.sha256(str(folder.resolve()).encode())
    for path in sorted(folder.iterdir()):
        if path.is_file():
            stat = path.stat()
            digest.update(f"{path.name} {stat.st_size} {stat.st_mtime_ns}\n".encode())
    return places.models / KIND / f"folder-{digest.hexdigest()[:16]}"


def _convert_folder(folder: Path, places: Places, on_step: OnStep) -> Path:
    if not whisper_conversion.is_checkpoint(folder):
        raise no_model_in(folder)
    target = _folder_conversion(folder, places)
    if target is None:
        raise EngineError("there is no home folder to keep a converted model in")
    return stored_conversion(folder, target, {"folder": str(folder.resolve())}, whisper_conversion.convert, on_step)


def no_model_in(folder: Path) -> EngineError:
    return EngineError(f"{folder} holds no speech recognition model: a model folder holds either a CTranslate2 model "
                       "(config.json, model.bin, tokenizer.json, vocabulary) or a Whisper checkpoint "
                       "(config.json, model.safetensors, tokenizer.json)")


def user_folder(folder: Path) -> Candidate | None:
    """A folder of the user's as a model, when it holds one in either format."""
    if is_ready(folder):
        return Candidate(folder.name, folder, KIND, "ctranslate2", "folder")
    if whisper_conversion.is_checkpoint(folder):
        return Candidate(folder.name, folder, KIND, "safetensors", "folder")
    return None


def candidates(places: Places, folders: list[str]) -> list[Candidate]:
    """Every place on this machine that may hold a recognition model: this program's conversions, the
    hub's ready conversions and the original checkpoints in the hub cache, then the user's folders."""
    found = [candidate for model in CATALOGUE for candidate in catalogue_places(
        model.name, KIND, places.stored(KIND, model.name),
        [(repo_folder(model.converted, places.hub), "ctranslate2"), (repo_folder(model.original, places.hub), "safetensors")])]
    return found + [c for c in (user_folder(Path(folder)) for folder in folders if os.path.isabs(folder)) if c]
