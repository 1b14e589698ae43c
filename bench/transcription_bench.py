"""Transcription on real recorded speech placed at known times (pocketsphinx-testdata): word edges of
the raw recogniser against the refined ones; real-time factor and word error rate of the decoding
set-ups side by side; and the memory that streaming a 3-hour file into pieces takes."""

import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy as np

from engine.editor_words import editor_words
from engine.models import hub_cache
from engine.recognition import SAMPLE_RATE, VERBATIM_PROMPT, Decoding, Recogniser, obtain_model
from engine.transcription_run import TranscriptionRun, _pieces, _samples
from long_media import speech_hours
from recorded_speech import placed, word_error_rate

MODEL = "base"


def edge_errors(words, truths) -> tuple[np.ndarray, np.ndarray, int]:
    """Signed start and end errors of the stretches that have words, and how many have none."""
    starts, ends, missed = [], [], 0
    for start, end in truths:
        inside = [w for w in words if start - 0.3 <= (w.start + w.end) / 2 <= end + 0.3]
        if inside:
            starts.append(inside[0].start - start)
            ends.append(inside[-1].end - end)
        else:
            missed += 1
    return np.array(starts), np.array(ends), missed


def describe(errors: np.ndarray) -> str:
    size = np.abs(errors) * 1000
    return f"median {np.median(size):.0f} ms, p95 {np.percentile(size, 95):.0f} ms, {int((errors < -0.02).sum())} early"


def raw_words(recogniser: Recogniser, path: Path):
    """The recogniser's own edges: the same pieces, words joined, nothing moved."""
    pieces = list(_pieces(_samples(path, 0.0, None)))
    audio = np.concatenate([samples for _, samples in pieces])
    clips = [(first / SAMPLE_RATE, (first + len(samples)) / SAMPLE_RATE) for first, samples in pieces]
    found, _ = recogniser.recognise(audio, clips, None)
    return [w for words in found for w in editor_words(words)]


SEQUENTIAL = """
import sys
from faster_whisper import WhisperModel
model = WhisperModel(sys.argv[1], device="cpu", compute_type="int8", cpu_threads=2)
segments, _ = model.transcribe(sys.argv[2], word_timestamps=True, initial_prompt=sys.argv[3], condition_on_previous_text=False)
print(" ".join(w.word for s in segments for w in s.words))
"""


STREAMED = """
import sys
from pathlib import Path
from engine.transcription_run import _pieces, _samples
sum(1 for _ in _pieces(_samples(Path(sys.argv[1]), 0.0, None)))
print(next(line.split()[1] for line in open("/proc/self/status") if line.startswith("VmHWM")))
"""
FIRST_MINUTES = """
import sys
from engine.recognition import Recogniser
from engine.transcription_run import TranscriptionRun

class Enough(Exception):
    pass

def stop_after_three_minutes(progress):
    if progress.done >= 180:
        raise Enough

try:
    TranscriptionRun(Recogniser("base"), on_progress=stop_after_three_minutes).transcribe(sys.argv[1])
except Enough:
    pass
print(next(line.split()[1] for line in open("/proc/self/status") if line.startswith("VmHWM")))
"""


def main() -> None:
    with tempfile.TemporaryDirectory() as folder:
        path, truths, said = placed(Path(folder) / "placed.wav")
        length = truths[-1][1] + 1
        recogniser = Recogniser(MODEL)
        refined = TranscriptionRun(recogniser).transcribe(path).words
        raw = raw_words(recogniser, path)
        for name, words in (("raw recogniser", raw), ("refined", refined)):
            starts, ends, missed = edge_errors(words, truths)
            print(f"transcription edges, {name}, {len(truths)} stretches of recorded speech ({missed} without a word): "
                  f"starts {describe(starts)}; ends {describe(ends)} (target median <= 20 ms, p95 <= 50 ms)")

        began = time.perf_counter()
        heard = subprocess.run([sys.executable, "-c", SEQUENTIAL, str(obtain_model(MODEL, hub_cache())), str(path), VERBATIM_PROMPT],
                               capture_output=True, text=True, check=True).stdout
        sequential = time.perf_counter() - began
        print(f"transcription speed: sequential faster-whisper call: real-time factor {sequential / length:.3f}, "
              f"WER {word_error_rate(said, heard):.3f}")
        # Alternating rounds, the best of each counted, so that a busy moment of the shared machine counts for none.
        set_ups = [Decoding("int8", 2, 1), Decoding("int8", 2, 2), Decoding("int8", 1, 1), Decoding("float32", 2, 1)]
        models = [Recogniser(MODEL, decoding=decoding) for decoding in set_ups]
        timings: list[list[float]] = [[] for _ in set_ups]
        errors = [0.0 for _ in set_ups]
        for _ in range(2):
            for i, model in enumerate(models):
                began = time.perf_counter()
                words = TranscriptionRun(model).transcribe(path).words
                timings[i].append(time.perf_counter() - began)
                errors[i] = word_error_rate(said, " ".join(w.word for w in words))
        baseline = min(timings[0])
        for decoding, took, error in zip(set_ups, map(min, timings), errors, strict=True):
            print(f"transcription speed: pieces, {decoding.compute_type}, {decoding.threads} threads, batch {decoding.batch_size}: "
                  f"real-time factor {took / length:.3f} ({took / baseline:.2f}x the one in use, the first), WER {error:.3f}")

    # Memory of the long file, each part in a fresh process (the peak of its own memory, which a child's
    # resource usage would not give: that starts from the parent's): the recogniser on its first minutes, and
    # the part of a run that grows with the media's length (the decoded stream cut into pieces) on all of it.
    long = speech_hours(3)
    for what, code in (("transcribing its first 3 minutes", FIRST_MINUTES), ("streaming all of it into pieces", STREAMED)):
        began = time.perf_counter()
        peak = subprocess.run([sys.executable, "-c", code, str(long)], capture_output=True, text=True, check=True).stdout.strip()
        print(f"transcription memory: 3-hour file, {what}: peak RSS {int(peak) / 1024:.0f} MB in {time.perf_counter() - began:.0f} s "
              f"(the whole decoded audio alone would be {3 * 3600 * SAMPLE_RATE * 4 / 2**20:.0f} MB)")

if __name__ == "__main__":
    main()
