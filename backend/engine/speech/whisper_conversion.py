"""An original Whisper checkpoint (safetensors weights, its config and tokenizer files) made into
the CTranslate2 model folder faster-whisper loads, without torch.

The weights go into CTranslate2's own Whisper model layout (WhisperSpec), variable by variable as its
transformers converter fills it: each attention's query, key and value projections fused into one
matrix, the output projection tied to the token embeddings when the checkpoint leaves it out. The
layout then writes model.bin, config.json and vocabulary.json, and the tokenizer and
feature-extractor files are copied beside them.
"""

import re
import shutil
from collections.abc import Callable
from pathlib import Path

import numpy

from engine.base.errors import EngineError
from engine.models.checkpoints import Weights, is_checkpoint_of, read_json, tokens_by_id

SOURCE_FILES = ("config.json", "generation_config.json", "preprocessor_config.json", "tokenizer.json")
"""The files of a checkpoint besides its weights that the conversion reads."""
COPIED = ("tokenizer.json", "preprocessor_config.json")
"""The files faster-whisper reads from the model folder itself, as the checkpoint has them."""
WEIGHTS_TYPE = "float16"
"""How the weights are stored: as the hub's ready conversions store them, half the checkpoint's size;
the recogniser quantises them further when it loads them."""

_WHAT = "The Whisper checkpoint"
_NOT_LANGUAGES = {"<|endoftext|>", "<|startoftranscript|>", "<|translate|>", "<|transcribe|>", "<|startoflm|>",
                  "<|startofprev|>", "<|nocaptions|>", "<|nospeech|>", "<|notimestamps|>"}


def is_checkpoint(folder: Path) -> bool:
    """Whether a folder holds an original Whisper checkpoint that this converts."""
    return is_checkpoint_of(folder, "whisper", ("tokenizer.json",))


def _linear(layout, weights: Weights, module: str) -> None:
    layout.weight = weights(f"{module}.weight")
    if weights.has(f"{module}.bias"):
        layout.bias = weights(f"{module}.bias")


def _fused(layout, weights: Weights, modules: list[str]) -> None:
    """Projections side by side in one matrix; a projection without a bias (Whisper's keys) gets zeros."""
    layout.weight = numpy.concatenate([weights(f"{m}.weight") for m in modules])
    layout.bias = numpy.concatenate([weights(f"{m}.bias") if weights.has(f"{m}.bias")
                                   else numpy.zeros(weights(f"{m}.weight").shape[0], weights(f"{m}.weight").dtype)
                                   for m in modules])


def _layer_norm(layout, weights: Weights, module: str) -> None:
    layout.gamma = weights(f"{module}.weight")
    layout.beta = weights(f"{module}.bias")


def _attention(layout, weights: Weights, module: str, norm: str) -> None:
    """An attention and the layer norm before it; self-attention fuses query, key and value, attention to
    the encoder's output keeps the query apart from the key and value."""
    projections = [f"{module}.{p}_proj" for p in ("q", "k", "v")]
    if module.endswith("self_attn"):
        _fused(layout.linear[0], weights, projections)
    else:
        _fused(layout.linear[0], weights, projections[:1])
        _fused(layout.linear[1], weights, projections[1:])
    _linear(layout.linear[-1], weights, f"{module}.out_proj")
    _layer_norm(layout.layer_norm, weights, norm)


def _feed_forward(layout, weights: Weights, layer: str) -> None:
    _linear(layout.linear_0, weights, f"{layer}.fc1")
    _linear(layout.linear_1, weights, f"{layer}.fc2")
    _layer_norm(layout.layer_norm, weights, f"{layer}.final_layer_norm")


def _encoder(layout, weights: Weights) -> None:
    for conv in ("conv1", "conv2"):
        _linear(getattr(layout, conv), weights, f"encoder.{conv}")
    layout.position_encodings.encodings = weights("encoder.embed_positions.weight")
    _layer_norm(layout.layer_norm, weights, "encoder.layer_norm")
    for i, layer_layout in enumerate(layout.layer):
        layer = f"encoder.layers.{i}"
        _attention(layer_layout.self_attention, weights, f"{layer}.self_attn", f"{layer}.self_attn_layer_norm")
        _feed_forward(layer_layout.ffn, weights, layer)


def _decoder(layout, weights: Weights) -> None:
    layout.embeddings.weight = weights("decoder.embed_tokens.weight")
    layout.position_encodings.encodings = weights("decoder.embed_positions.weight")
    _layer_norm(layout.layer_norm, weights, "decoder.layer_norm")
    for i, layer_layout in enumerate(layout.layer):
        layer = f"decoder.layers.{i}"
        _attention(layer_layout.self_attention, weights, f"{layer}.self_attn", f"{layer}.self_attn_layer_norm")
        _attention(layer_layout.attention, weights, f"{layer}.encoder_attn", f"{layer}.encoder_attn_layer_norm")
        _feed_forward(layer_layout.ffn, weights, layer)
    # The output projection shares the token embeddings unless the checkpoint has its own.
    tied = "proj_out.weight" if weights.has("proj_out.weight") else "decoder.embed_tokens.weight"
    layout.projection.weight = weights(tied)


def _vocabulary(folder: Path, size: int) -> tuple[list[str], dict[str, int]]:
    """The tokens in id order, the timestamp tokens added up to the model's vocabulary size, and the ids."""
    tokens, ids = tokens_by_id(folder)
    tokens = tokens[:size]
    tokens.extend("<|%.2f|>" % (i * 0.02) for i in range(size - len(tokens)))
    return tokens, ids


def _config(layout, model: dict, generation: dict, ids: dict[str, int]) -> None:
    config = layout.config
    config.suppress_ids = generation.get("suppress_tokens", model.get("suppress_tokens"))
    config.suppress_ids_begin = generation.get("begin_suppress_tokens", model.get("begin_suppress_tokens"))
    if "lang_to_id" in generation:
        config.lang_ids = sorted(generation["lang_to_id"].values())
    else:
        config.lang_ids = sorted(i for token, i in ids.items()
                                 if re.fullmatch(r"<\|[a-z]{2,3}\|>", token) and token not in _NOT_LANGUAGES)
    layers, heads = model["decoder_layers"], model["decoder_attention_heads"]
    # Without the checkpoint's own word-timing heads, the last half of the layers' are used, as CTranslate2 does.
    config.alignment_heads = generation.get("alignment_heads") or [[layer, head] for layer in range(layers // 2, layers)
                                                                     for head in range(heads)]


def convert(source: Path, target: Path, on_progress: Callable[[float], None] = lambda share: None) -> None:
    """Writes the CTranslate2 model of the checkpoint in `source` into the empty folder `target`;
    `on_progress` hears the share of the work done, 0 to 1."""
    from ctranslate2.specs import whisper_spec

    model = read_json(source, "config.json", _WHAT)
    # Older checkpoints keep their decoding settings in config.json alone.
    generation = read_json(source, "generation_config.json", _WHAT) if (source / "generation_config.json").is_file() else {}
    if model.get("model_type") != "whisper":
        raise EngineError(f"{source} holds no Whisper checkpoint (its config.json names the type {model.get('model_type')!r})")
    weights = Weights(source, _WHAT)
    on_progress(0.1)
    layout = whisper_spec.WhisperSpec(model["encoder_layers"], model["encoder_attention_heads"],
                                    model["decoder_layers"], model["decoder_attention_heads"])
    _encoder(layout.encoder, weights)
    _decoder(layout.decoder, weights)
    tokens, ids = _vocabulary(source, model["vocab_size"])
    _config(layout, model, generation, ids)
    layout.register_vocabulary(tokens)
    layout.validate()
    layout.optimize(quantization=WEIGHTS_TYPE)
    on_progress(0.5)
    layout.save(str(target))
    for name in COPIED:
        if (source / name).is_file():
            shutil.copyfile(source / name, target / name)
    on_progress(1.0)
