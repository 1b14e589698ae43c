"""Transcription on real recorded speech placed at known times (pocketsphinx-testdata): word edges of
the raw recogniser against the refined ones; real-time factor and word error rate of the decoding
set-ups side by side; the recogniser's threads sleeping or spinning while they wait, on an idle machine
and on one whose every core is busy; and the memory that streaming a 3-hour file into pieces takes."""

import os
import subprocess
import sys
import time
from contextlib import contextmanager, nullcontext
from dataclasses import replace
from pathlib import Path

import numpy as np

from engine.media.ffmpeg import stream_audio
from engine.speech.editor_words import editor_words
from engine.speech.models import obtain_model
from engine.speech.recognition import SAMPLE_RATE, VERBATIM_PROMPT, Decoding, Recogniser
from engine.speech.transcription import TranscriptionRun, _pieces
from long_media import speech_hours
from recorded_speech import placed, word_error_rate
from scratch import scratch_folder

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
    pieces = list(_pieces(stream_audio(path, SAMPLE_RATE)))
    audio = np.concatenate([samples for _, samples in pieces])
    clips = [(first / SAMPLE_RATE, (first + len(samples)) / SAMPLE_RATE) for first, samples in pieces]
    found, _ = recogniser.recognise(audio, clips, None)
    return [w for words in found for w in editor_words(words)]


SEQUENTIAL = """
import sys
from faster_whisper import WhisperModel
model = WhisperModel(sys.argv[1], device="cpu", compute_type="int8", cpu_threads=int(sys.argv[4]))
segments, _ = model.transcribe(sys.argv[2], word_timestamps=True, initial_prompt=sys.argv[3], condition_on_previous_text=False)
print(" ".join(w.word for s in segments for w in s.words))
"""


STREAMED = """
import sys
from pathlib import Path
from engine.media.ffmpeg import stream_audio
from engine.speech.transcription import _pieces
sum(1 for _ in _pieces(stream_audio(Path(sys.argv[1]), 16000)))
print(next(line.split()[1] for line in open("/proc/self/status") if line.startswith("VmHWM")))
"""
# The first 3 minutes of a file, aligned unless the second argument says "alone".
FIRST_MINUTES = """
import sys
from engine.speech.aligner import aligner_for
from engine.speech.recognition import Recogniser
from engine.speech.transcription import TranscriptionRun

class Enough(Exception):
    pass

def stop_after_three_minutes(progress):
    if progress.done >= 180:
        raise Enough

aligners = (lambda language: None) if sys.argv[2:] == ["alone"] else aligner_for
try:
    TranscriptionRun(Recogniser("base"), on_progress=stop_after_three_minutes, aligners=aligners).transcribe(sys.argv[1])
except Enough:
    pass
print(next(line.split()[1] for line in open("/proc/self/status") if line.startswith("VmHWM")))
"""


TIMED_RUN = """
import sys, time
from engine.speech.recognition import Recogniser
from engine.speech.transcription import TranscriptionRun
model = Recogniser("base")
began = time.perf_counter()
TranscriptionRun(model).transcribe(sys.argv[1])
print(time.perf_counter() - began)
"""
# The threading runtime's own way when no policy is named: spin a few milliseconds at every wait.
WAITS = {"sleeping (shipped)": {"OMP_WAIT_POLICY": "PASSIVE"}, "spinning (the runtime's default)": {"GOMP_SPINCOUNT": "300000"}}


@contextmanager
def every_core_busy():
    """A busy loop on every core for the length of the block, as other programs may keep them."""
    loops = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(os.cpu_count() or 1)]
    try:
        yield
    finally:
        for loop in loops:
            loop.kill()
            loop.wait()


def waiting_speeds(path: Path, length: float) -> None:
    """Transcriptions in fresh processes, since the threading runtime reads its policy as it loads."""
    env = {name: value for name, value in os.environ.items() if name not in ("OMP_WAIT_POLICY", "GOMP_SPINCOUNT")}
    for machine, load in (("idle", nullcontext), ("every core busy", every_core_busy)):
        timings: dict[str, list[float]] = {name: [] for name in WAITS}
        with load():
            for _ in range(2):
                for name, policy in WAITS.items():
                    timings[name].append(float(subprocess.run([sys.executable, "-c", TIMED_RUN, str(path)], env={**env, **policy},
                                                              capture_output=True, text=True, check=True).stdout))
        baseline = min(timings["sleeping (shipped)"])
        for name, took in timings.items():
            print(f"transcription speed: {machine}, threads {name}: real-time factor {min(took) / length:.3f}, "
                  f"ratio {min(took) / baseline:.2f}x the shipped way")


def decoding_speeds(path: Path, length: float, said: str) -> None:
    """The shipped set-up against others on the same file, each a real run: the thread count it
    replaced (one thread per core), two pieces per pass, and unquantised weights."""
    shipped = Decoding()
    set_ups = {"shipped": shipped, "one thread per core": replace(shipped, threads=os.cpu_count() or 1),
               "batch of 2": replace(shipped, batch_size=2), "float32": replace(shipped, compute_type="float32")}
    models = {name: Recogniser(MODEL, decoding=decoding) for name, decoding in set_ups.items()}
    timings: dict[str, list[float]] = {name: [] for name in set_ups}
    records: dict[str, dict] = {}
    # Alternating rounds, the best of each counted, so that a busy moment of the shared machine counts for none.
    for _ in range(2):
        for name, model in models.items():
            began = time.perf_counter()
            records[name] = TranscriptionRun(model).transcribe(path).as_record()
            timings[name].append(time.perf_counter() - began)
    baseline = min(timings["shipped"])
    for name, decoding in set_ups.items():
        took = min(timings[name])
        heard = " ".join(w["word"] for w in records[name]["words"])
        same = "the same as" if records[name] == records["shipped"] else "unlike"
        print(f"transcription speed: pieces, {name} ({decoding.compute_type}, {decoding.threads} threads, batch {decoding.batch_size}): "
              f"real-time factor {took / length:.3f}, ratio {took / baseline:.2f}x the shipped set-up, "
              f"WER {word_error_rate(said, heard):.3f}, transcript {same} the shipped one")


def main() -> None:
    with scratch_folder() as folder:
        path, truths, said = placed(folder / "placed.wav")
        length = truths[-1][1] + 1
        recogniser = Recogniser(MODEL)
        refined = TranscriptionRun(recogniser).transcribe(path).words
        raw = raw_words(recogniser, path)
        for name, words in (("raw recogniser", raw), ("refined", refined)):
            starts, ends, missed = edge_errors(words, truths)
            print(f"transcription edges, {name}, {len(truths)} stretches of recorded speech ({missed} without a word): "
                  f"starts {describe(starts)}; ends {describe(ends)} (target median <= 20 ms, p95 <= 50 ms)")

        began = time.perf_counter()
        heard = subprocess.run([sys.executable, "-c", SEQUENTIAL, str(obtain_model(MODEL)), str(path), VERBATIM_PROMPT,
                                str(Decoding().threads)], capture_output=True, text=True, check=True).stdout
        sequential = time.perf_counter() - began
        print(f"transcription speed: sequential faster-whisper call: real-time factor {sequential / length:.3f}, "
              f"WER {word_error_rate(said, heard):.3f}")
        decoding_speeds(path, length, said)
        waiting_speeds(path, length)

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
