"""The acoustic model of the aligner as an ONNX graph, built from a wav2vec 2.0 CTC model's weights.

The hub publishes the model as safetensors weights and a configuration; onnxruntime runs graphs.
Building the graph here from the weights (convolutional feature encoder, convolutional position
embedding, post-norm transformer, character head) needs neither the training framework nor its
gigabytes. The graph takes one utterance of 16 kHz samples, already normalised to zero mean and unit
variance, and gives the log-probability of each character of the vocabulary in every 20 ms frame.
"""

import json
import struct
from collections.abc import Mapping
from pathlib import Path

import numpy
import onnx
from onnx import TensorProto, helper, numpy_helper

_OPSET = 20
_DTYPES = {"F32": numpy.float32, "F16": numpy.float16, "BF16": None}


def read_safetensors(path: Path) -> dict[str, numpy.ndarray]:
    """The tensors of a safetensors file: an 8-byte header length, a JSON header, then the raw data."""
    with path.open("rb") as source:
        size = struct.unpack("<Q", source.read(8))[0]
        header = json.loads(source.read(size))
    data = numpy.memmap(path, dtype=numpy.uint8, mode="r", offset=8 + size)
    tensors = {}
    for name, entry in header.items():
        if name == "__metadata__":
            continue
        dtype = _DTYPES.get(entry["dtype"])
        if dtype is None:
            raise ValueError(f"Weights of type {entry['dtype']} are not supported ({name})")
        first, after = entry["data_offsets"]
        tensors[name] = numpy.frombuffer(data[first:after], dtype=dtype).reshape(entry["shape"]).astype(numpy.float32)
    return tensors


class _Graph:
    """Collects nodes and initialisers; each step names its output after the step."""

    def __init__(self, weights: Mapping[str, numpy.ndarray]):
        self.weights = weights
        self.nodes: list[onnx.NodeProto] = []
        self.initializers: list[onnx.TensorProto] = []
        self._count = 0

    def name(self, hint: str) -> str:
        self._count += 1
        return f"{hint}_{self._count}"

    def constant(self, value: numpy.ndarray, hint: str = "const") -> str:
        name = self.name(hint)
        self.initializers.append(numpy_helper.from_array(numpy.asarray(value), name))
        return name

    def weight(self, key: str, transform=lambda w: w) -> str:
        return self.constant(transform(self.weights[key]).astype(numpy.float32), key.replace(".", "_"))

    def op(self, kind: str, inputs: list[str], **attributes) -> str:
        output = self.name(kind.lower())
        self.nodes.append(helper.make_node(kind, inputs, [output], **attributes))
        return output

    def gelu(self, x: str) -> str:
        # One operator rather than its five steps: over a long window each step's output is tens of megabytes.
        return self.op("Gelu", [x])

    def linear(self, x: str, prefix: str) -> str:
        product = self.op("MatMul", [x, self.weight(f"{prefix}.weight", lambda w: w.T)])
        return self.op("Add", [product, self.weight(f"{prefix}.bias")])

    def layer_norm(self, x: str, prefix: str, epsilon: float) -> str:
        return self.op("LayerNormalization", [x, self.weight(f"{prefix}.weight"), self.weight(f"{prefix}.bias")], axis=-1, epsilon=epsilon)


def _position_kernel(weights: Mapping[str, numpy.ndarray]) -> numpy.ndarray:
    """The position convolution's kernel from its weight-normalised parts: g times v over v's norm, per tap."""
    g, v = weights["wav2vec2.encoder.pos_conv_embed.conv.weight_g"], weights["wav2vec2.encoder.pos_conv_embed.conv.weight_v"]
    return g * v / numpy.sqrt((v.astype(numpy.float64) ** 2).sum(axis=(0, 1), keepdims=True)).astype(numpy.float32)


def build(weights: Mapping[str, numpy.ndarray], config: Mapping) -> onnx.ModelProto:
    """The graph of a wav2vec 2.0 CTC model whose feature encoder uses group norm and whose transformer
    normalises after each block (the base models' layout)."""
    if config.get("do_stable_layer_norm") or config.get("feat_extract_norm") != "group":
        raise ValueError("Only wav2vec 2.0 models with group-normed features and post-norm layers can be built")
    epsilon = float(config.get("layer_norm_eps", 1e-5))
    heads, width = int(config["num_attention_heads"]), int(config["hidden_size"])
    depth = width // heads
    g = _Graph(weights)
    x = g.op("Unsqueeze", ["audio", g.constant(numpy.array([1], dtype=numpy.int64))])
    for layer, (kernel, stride) in enumerate(zip(config["conv_kernel"], config["conv_stride"], strict=True)):
        prefix = f"wav2vec2.feature_extractor.conv_layers.{layer}"
        x = g.op("Conv", [x, g.weight(f"{prefix}.conv.weight")], kernel_shape=[kernel], strides=[stride])
        if layer == 0:
            # Group norm with one group per channel is instance norm.
            x = g.op("InstanceNormalization", [x, g.weight(f"{prefix}.layer_norm.weight"), g.weight(f"{prefix}.layer_norm.bias")],
                     epsilon=epsilon)
        x = g.gelu(x)
    x = g.op("Transpose", [g.op("Squeeze", [x, g.constant(numpy.array([0], dtype=numpy.int64))])], perm=[1, 0])
    x = g.linear(g.layer_norm(x, "wav2vec2.feature_projection.layer_norm", epsilon), "wav2vec2.feature_projection.projection")

    taps = int(config["num_conv_pos_embeddings"])
    channels_first = g.op("Unsqueeze", [g.op("Transpose", [x], perm=[1, 0]), g.constant(numpy.array([0], dtype=numpy.int64))])
    position = g.op("Conv", [channels_first, g.constant(_position_kernel(weights), "pos_kernel"),
                             g.weight("wav2vec2.encoder.pos_conv_embed.conv.bias")],
                    kernel_shape=[taps], pads=[taps // 2, taps // 2], group=int(config["num_conv_pos_embedding_groups"]))
    if taps % 2 == 0:
        # An even kernel padded on both sides gives one frame too many; the last is dropped.
        frames = g.op("Shape", [x], start=0, end=1)
        position = g.op("Slice", [position, g.constant(numpy.array([0], dtype=numpy.int64)), frames,
                                  g.constant(numpy.array([2], dtype=numpy.int64))])
    position = g.op("Transpose", [g.op("Squeeze", [g.gelu(position), g.constant(numpy.array([0], dtype=numpy.int64))])], perm=[1, 0])
    x = g.layer_norm(g.op("Add", [x, position]), "wav2vec2.encoder.layer_norm", epsilon)

    split = g.constant(numpy.array([-1, heads, depth], dtype=numpy.int64))
    joined = g.constant(numpy.array([-1, width], dtype=numpy.int64))
    for layer in range(int(config["num_hidden_layers"])):
        prefix = f"wav2vec2.encoder.layers.{layer}"

        def heads_of(name: str, scale: float = 1.0, source: str = x, prefix: str = prefix) -> str:
            projected = g.linear(source, f"{prefix}.attention.{name}")
            if scale != 1.0:
                projected = g.op("Mul", [projected, g.constant(numpy.float32(scale))])
            return g.op("Transpose", [g.op("Reshape", [projected, split])], perm=[1, 0, 2])

        query, key, value = heads_of("q_proj", depth ** -0.5), heads_of("k_proj"), heads_of("v_proj")
        scores = g.op("Softmax", [g.op("MatMul", [query, g.op("Transpose", [key], perm=[0, 2, 1])])], axis=-1)
        attended = g.op("Reshape", [g.op("Transpose", [g.op("MatMul", [scores, value])], perm=[1, 0, 2]), joined])
        x = g.layer_norm(g.op("Add", [x, g.linear(attended, f"{prefix}.attention.out_proj")]), f"{prefix}.layer_norm", epsilon)
        inner = g.gelu(g.linear(x, f"{prefix}.feed_forward.intermediate_dense"))
        x = g.layer_norm(g.op("Add", [x, g.linear(inner, f"{prefix}.feed_forward.output_dense")]), f"{prefix}.final_layer_norm", epsilon)
    logits = g.linear(x, "lm_head")
    g.nodes.append(helper.make_node("LogSoftmax", [logits], ["log_probs"], axis=-1))
    graph = helper.make_graph(g.nodes, "aligner", [helper.make_tensor_value_info("audio", TensorProto.FLOAT, [1, "samples"])],
                              [helper.make_tensor_value_info("log_probs", TensorProto.FLOAT, ["frames", int(config["vocab_size"])])],
                              g.initializers)
    return helper.make_model(graph, opset_imports=[helper.make_opsetid("", _OPSET)], ir_version=8)
