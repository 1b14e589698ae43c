"""An original checkpoint of a Llama-family language model (safetensors weights, its config and
tokenizer files) made into the CTranslate2 model folder its generator loads, without torch.

The weights go into CTranslate2's decoder model variable by variable as its transformers
converter fills it for this family: pre-norm layers with RMS norms, rotary positions over whole
heads in halves, a gated SiLU feed-forward, the query, key and value projections fused into one
matrix, and the output projection tied to the token embeddings when the checkpoint leaves it out.
The tokenizer and its settings (which hold the chat template) are copied beside the model.
"""

import shutil
from collections.abc import Callable
from pathlib import Path

import numpy

from engine.base.errors import EngineError
from engine.models.checkpoints import Weights, is_checkpoint_of, read_json, token_text, tokens_by_id

SOURCE_FILES = ("config.json", "generation_config.json", "tokenizer.json", "tokenizer_config.json")
"""The files of a checkpoint besides its weights that the conversion reads."""
COPIED = ("tokenizer.json", "tokenizer_config.json")
"""What the generator's caller reads from the model folder: the tokenizer, and the chat template with
the special tokens."""
WEIGHTS_TYPE = "float16"
"""How the weights are stored: half the size of the float32 they are computed in. Computing in int8
halved the time but made the small models' judgement of passages far worse (see the benchmark)."""
_WHAT = "The language model checkpoint"


def is_checkpoint(folder: Path) -> bool:
    """Whether a folder holds an original Llama-family checkpoint that this converts."""
    return is_checkpoint_of(folder, "llama", COPIED)


def _layout(config: dict):
    from ctranslate2.specs import common_spec, transformer_spec

    if config.get("rope_scaling"):
        raise EngineError(f"{_WHAT} scales its rotary positions, which this conversion does not do")
    heads = config["num_attention_heads"]
    heads_kv = config.get("num_key_value_heads", heads)
    return transformer_spec.TransformerDecoderModelSpec.from_config(
        config["num_hidden_layers"], heads, pre_norm=True, activation=common_spec.Activation.SWISH, ffn_glu=True,
        rms_norm=True, rotary_dim=0, rotary_interleave=False, rotary_base=config.get("rope_theta", 10_000),
        num_heads_kv=None if heads_kv == heads else heads_kv, quant_type=common_spec.Quantization.CT2,
    )


def _decoder(layout, weights: Weights) -> None:
    layout.scale_embeddings = False
    layout.embeddings.weight = weights("embed_tokens.weight")
    layout.layer_norm.gamma = weights("norm.weight")
    for i, layer_layout in enumerate(layout.layer):
        layer = f"layers.{i}"
        attention, ffn = layer_layout.self_attention, layer_layout.ffn
        attention.layer_norm.gamma = weights(f"{layer}.input_layernorm.weight")
        attention.linear[0].weight = numpy.concatenate([weights(f"{layer}.self_attn.{p}_proj.weight") for p in "qkv"])
        attention.linear[1].weight = weights(f"{layer}.self_attn.o_proj.weight")
        ffn.layer_norm.gamma = weights(f"{layer}.post_attention_layernorm.weight")
        ffn.linear_0.weight = weights(f"{layer}.mlp.gate_proj.weight")
        ffn.linear_0_noact.weight = weights(f"{layer}.mlp.up_proj.weight")
        ffn.linear_1.weight = weights(f"{layer}.mlp.down_proj.weight")
    # The output projection shares the token embeddings unless the checkpoint has its own.
    layout.projection.weight = weights("lm_head.weight" if weights.has("lm_head.weight") else "embed_tokens.weight")


def convert(source: Path, target: Path, on_progress: Callable[[float], None] = lambda share: None) -> None:
    """Writes the CTranslate2 model of the checkpoint in `source` into the empty folder `target`;
    `on_progress` hears the share of the work done, 0 to 1."""
    config = read_json(source, "config.json", _WHAT)
    settings = read_json(source, "tokenizer_config.json", _WHAT)
    if config.get("model_type") != "llama":
        raise EngineError(f"{source} holds no Llama-family checkpoint (its config.json names the type {config.get('model_type')!r})")
    if not isinstance(settings.get("chat_template"), str):
        raise EngineError(f"{source} has no chat template in its tokenizer_config.json, so it cannot be asked questions")
    weights = Weights(source, _WHAT)
    on_progress(0.1)
    layout = _layout(config)
    _decoder(layout.decoder, weights)
    size = config["vocab_size"]
    tokens, _ = tokens_by_id(source)
    layout.register_vocabulary([*tokens, *(f"<extra_id_{i}>" for i in range(size - len(tokens)))][:size])
    layout.config.bos_token = token_text(settings.get("bos_token"))
    layout.config.eos_token = token_text(settings.get("eos_token"))
    layout.config.unk_token = token_text(settings.get("unk_token"))
    layout.config.layer_norm_epsilon = config["rms_norm_eps"]
    layout.validate()
    layout.optimize(quantization=WEIGHTS_TYPE)
    on_progress(0.6)
    layout.save(str(target))
    for name in COPIED:
        shutil.copyfile(source / name, target / name)
    on_progress(1.0)
