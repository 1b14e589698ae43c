"""The aligner's acoustic model running on the CPU: 16 kHz samples in, the log-probability of each
character of its vocabulary in every 20 ms frame out."""

import json
from pathlib import Path

import numpy

from engine.speech.aligner_model import GRAPH, VOCABULARY
from engine.speech.alignment import Vocabulary
from engine.speech.onnx_runtime import onnxruntime

FRAME = 0.02
"""Seconds per output frame: the feature encoder's strides multiply to 320 samples at 16 kHz."""
RECEPTIVE = 400
"""Samples the first frame hears; each later frame is 320 samples on."""
HOP = 320
"""Samples from one frame to the next."""
WINDOW = 10 * 16000
"""Samples heard at once, plus the context on each side: the model's memory grows with a window's length
(its attention's with the square of it), and a 29 s piece heard whole took 400 MB against 160 MB."""
CONTEXT = 16000
"""Samples of context heard on each side of a window, whose frames are not kept."""
THREADS = 2
"""A fixed count, so the frames come out the same on any machine; alignment is a small share of a
transcription, and two threads keep it under a tenth of real time."""


class AcousticModel:
    def __init__(self, folder: Path):
        runtime = onnxruntime()
        options = runtime.SessionOptions()
        options.intra_op_num_threads = THREADS
        options.inter_op_num_threads = 1
        options.log_severity_level = 3
        # Without its own pool of memory the model runs about a tenth slower, and a long transcription's
        # peak memory is 200 MB lower: the pool kept the largest window's buffers for the whole run.
        options.enable_cpu_mem_arena = False
        self._session = runtime.InferenceSession(str(folder / GRAPH), options, providers=["CPUExecutionProvider"])
        self.vocabulary = Vocabulary.from_tokens(json.loads((folder / VOCABULARY).read_text()))

    def log_probs(self, samples: numpy.ndarray) -> numpy.ndarray:
        """Frames by vocabulary; frame f hears samples from f × 320 on. Too few samples give no frames."""
        frames = (len(samples) - RECEPTIVE) // HOP + 1 if len(samples) >= RECEPTIVE else 0
        found = []
        # Windows start on the frame grid, so that their frames fall where the whole's would.
        for first in range(0, frames * HOP, WINDOW):
            low = max(0, first - CONTEXT)
            heard = self._run(samples[low:first + WINDOW + CONTEXT + RECEPTIVE - HOP])
            found.append(heard[(first - low) // HOP:(first - low + WINDOW) // HOP])
        if not found:
            return numpy.zeros((0, 1 + max(self.vocabulary.ids.values())), dtype=numpy.float32)
        return numpy.concatenate(found)[:frames]

    def _run(self, samples: numpy.ndarray) -> numpy.ndarray:
        audio = samples.astype(numpy.float32)
        # The model was trained on each utterance scaled to zero mean and unit variance.
        audio = (audio - audio.mean()) / numpy.sqrt(audio.var() + 1e-7)
        return self._session.run(None, {"audio": audio[None, :]})[0]
