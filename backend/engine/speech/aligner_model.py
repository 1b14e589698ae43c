"""The aligner's acoustic model on disk: fetched from the Hugging Face hub by name, converted to an
ONNX graph with 8-bit weights, and stored whole or not at all, so that it works offline afterwards.

The hub holds the weights as safetensors (378 MB); they are fetched into a temporary folder, built into
a graph and quantised (122 MB, with no measurable change in the word edges), and only the graph and
its vocabulary are kept. Run as `python -m engine.speech.aligner_model` to place it during set-up.
"""

import json
import os
import shutil
import sys
import tempfile
from collections.abc import Callable, Mapping
from dataclasses import dataclass
from pathlib import Path

from engine.base.errors import EngineError


@dataclass(frozen=True)
class AlignerSource:
    repo: str
    """The hub repository of a wav2vec 2.0 CTC model."""
    languages: frozenset[str]
    """The languages whose words its vocabulary spells."""


ENGLISH = AlignerSource("facebook/wav2vec2-base-960h", frozenset({"en"}))
SOURCES = (ENGLISH,)
GRAPH, VOCABULARY = "model.onnx", "vocab.json"
FORMAT = 2
"""Changes whenever the graph built from the weights does, so that an older conversion is built again."""
_FETCHED = ("config.json", "vocab.json", "model.safetensors")


def source_for(language: str | None) -> AlignerSource | None:
    """The model that aligns words of the language, or None when there is none for it."""
    return next((source for source in SOURCES if language in source.languages), None)


def default_folder(env: Mapping[str, str] = os.environ) -> Path:
    cache = Path(env["XDG_CACHE_HOME"]) if env.get("XDG_CACHE_HOME") else Path.home() / ".cache"
    return cache / "quillcut" / "aligners"


def _place(source: AlignerSource, folder: Path) -> Path:
    return folder / f"{source.repo.replace('/', '--')}.v{FORMAT}"


def stored(source: AlignerSource, folder: Path) -> Path | None:
    """The folder of the converted model, when a whole one is stored."""
    place = _place(source, folder)
    return place if (place / GRAPH).is_file() and (place / VOCABULARY).is_file() else None


def _convert(snapshot: Path, target: Path) -> None:
    # Imported here: building a graph needs the onnx package, running one does not.
    import onnx

    from engine.speech.aligner_graph import build, read_safetensors
    from engine.speech.onnx_runtime import onnxruntime

    onnxruntime()
    from onnxruntime.quantization import QuantType, quantize_dynamic

    full = target / "full.onnx"
    onnx.save(build(read_safetensors(snapshot / "model.safetensors"), json.loads((snapshot / "config.json").read_text())), full)
    # Only the matrix products go to 8 bits: the convolutions are a small share of the time and of the size.
    quantize_dynamic(full, target / GRAPH, op_types_to_quantize=["MatMul"], weight_type=QuantType.QInt8)
    full.unlink()
    shutil.copyfile(snapshot / "vocab.json", target / VOCABULARY)


def obtain(source: AlignerSource, folder: Path | None = None, on_download: Callable[[], None] = lambda: None) -> Path:
    """The stored model's folder, fetched and converted first when it is not stored yet."""
    folder = folder or default_folder()
    found = stored(source, folder)
    if found:
        return found
    on_download()
    folder.mkdir(parents=True, exist_ok=True)
    work = Path(tempfile.mkdtemp(dir=folder, prefix=".fetching-"))
    try:
        from huggingface_hub import snapshot_download

        snapshot = Path(snapshot_download(source.repo, allow_patterns=list(_FETCHED), cache_dir=str(work / "hub")))
        built = work / "built"
        built.mkdir()
        _convert(snapshot, built)
        built.chmod(0o755)
        try:
            built.rename(_place(source, folder))
        except OSError:
            # Another set-up stored the same model meanwhile.
            pass
    except EngineError:
        raise
    except Exception as failure:  # noqa: BLE001 - any failure of the hub client or the conversion means the same to the user
        raise EngineError(f"The word aligner {source.repo} is not on this machine and could not be fetched into {folder}: "
                          f"{failure}") from None
    finally:
        shutil.rmtree(work, ignore_errors=True)
    found = stored(source, folder)
    if not found:
        raise EngineError(f"The word aligner {source.repo} could not be stored in {folder}")
    return found


def main() -> int:
    for source in SOURCES:
        try:
            print(f"Word aligner {source.repo}: ready in {obtain(source)}")
        except EngineError as failure:
            print(f"Word aligner {source.repo}: not installed ({failure})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
