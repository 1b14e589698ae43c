"""The tensors of a safetensors file as numpy arrays, read straight from the file.

The format is an 8-byte little-endian header length, a JSON header naming each tensor's type,
shape and byte range, then the bytes. The arrays map the file rather than copying it, so a model
of several gigabytes is read a tensor at a time.
"""

import json
import struct
from pathlib import Path

import numpy

from engine.base.errors import EngineError

_TYPES = {
    "F64": numpy.float64, "F32": numpy.float32, "F16": numpy.float16,
    "I64": numpy.int64, "I32": numpy.int32, "I16": numpy.int16, "I8": numpy.int8, "U8": numpy.uint8, "BOOL": numpy.bool_,
}
# numpy has no bfloat16: such tensors are widened to float32, which holds every bfloat16 value exactly.
_BFLOAT16 = "BF16"
_LONGEST_HEADER = 100 << 20


def _header(path: Path) -> tuple[dict, int]:
    with path.open("rb") as source:
        prefix = source.read(8)
        (length,) = struct.unpack("<Q", prefix) if len(prefix) == 8 else (0,)
        if not 0 < length <= _LONGEST_HEADER:
            raise EngineError(f"{path} is not a safetensors file")
        try:
            header = json.loads(source.read(length))
        except ValueError:
            raise EngineError(f"{path} is not a safetensors file: its header is not JSON") from None
    header.pop("__metadata__", None)
    return header, 8 + length


def read_tensors(path: Path) -> dict[str, numpy.ndarray]:
    """Every tensor of the file by name."""
    header, start = _header(path)
    data = numpy.memmap(path, dtype=numpy.uint8, mode="r")
    tensors = {}
    for name, entry in header.items():
        begin, end = entry["data_offsets"]
        raw = data[start + begin : start + end]
        if entry["dtype"] == _BFLOAT16:
            widened = raw.view(numpy.uint16).astype(numpy.uint32) << 16
            tensors[name] = widened.view(numpy.float32).reshape(entry["shape"])
        elif entry["dtype"] in _TYPES:
            tensors[name] = raw.view(_TYPES[entry["dtype"]]).reshape(entry["shape"])
        else:
            raise EngineError(f"{path} holds the tensor {name} of type {entry['dtype']}, which cannot be read")
    return tensors


def read_checkpoint(folder: Path) -> dict[str, numpy.ndarray]:
    """The tensors of a checkpoint folder: its one safetensors file, or the shards its index names."""
    index = folder / "model.safetensors.index.json"
    if index.is_file():
        shards = sorted(set(json.loads(index.read_text())["weight_map"].values()))
    else:
        shards = ["model.safetensors"]
    tensors: dict[str, numpy.ndarray] = {}
    for shard in shards:
        if not (folder / shard).is_file():
            raise EngineError(f"{folder} has no {shard}")
        tensors.update(read_tensors(folder / shard))
    return tensors
