"""Transcription on real recorded speech (pocketsphinx-testdata): word edges of the raw recogniser against
the refined ones on the recordings placed at known times; wall and processor time, peak memory and word
error rate of the shipped transcription (aligned, and without the aligner) against faster-whisper's own
sequential and batched pipelines on the same model and file, on two cores and on all of them, each idle
and with a busy loop on every one; the recogniser's threads sleeping or spinning while they wait,
on an idle machine and on one whose every core is busy; and the memory that streaming a 3-hour file into
pieces takes."""

import itertools
import json
import os
import subprocess
import sys
import time
from contextlib import contextmanager, nullcontext
from pathlib import Path

import numpy as np

import long_media  # puts the engine and the test helpers on the path
from engine.media.ffmpeg import stream_audio
from engine.speech.batches import shifted
from engine.speech.editor_words import editor_words
from engine.speech.recognition import SAMPLE_RATE, Recogniser
from engine.speech.transcription import TranscriptionRun, _pieces
from long_media import speech_hours
from recorded_speech import placed, word_error_rate
from scratch import scratch_folder
from test_support.recorded_talk import recorded_talk, said_in_talk

MODEL = "base"
TALK_MINUTES = 5
ROUNDS = 3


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
    words, language = [], None
    for first, samples in _pieces(stream_audio(path, SAMPLE_RATE)):
        heard = recogniser.hear([samples])
        language = language or recogniser.language(heard)
        [found] = recogniser.words(heard, language)
        words += [shifted(w, first / SAMPLE_RATE) for w in editor_words(found)]
    return words


# Each run is a process of its own on the cores it is given, timed from the loaded model to the last word;
# its peak memory counts the loading too.
TIMED = """
import json, resource, sys, time
from engine.speech.models import obtain_model
from engine.speech.recognition import VERBATIM_PROMPT, Recogniser
kind, media, threads = sys.argv[1], sys.argv[2], int(sys.argv[3])
if kind.startswith("project"):
    from engine.speech.transcription import TranscriptionRun
    recogniser = Recogniser("base")
    setting = (f"as shipped: {recogniser.sharing.workers} passes at once of {recogniser.sharing.threads} thread(s), "
               f"batches of {recogniser.decoding.batch_size} pieces")
    run = TranscriptionRun(recogniser, aligners=lambda language: None) if kind == "project alone" else TranscriptionRun(recogniser)
    words = lambda: [w.word for w in run.transcribe(media).words]
else:
    from faster_whisper import BatchedInferencePipeline, WhisperModel
    model = WhisperModel(str(obtain_model("base")), device="cpu", compute_type="int8", cpu_threads=threads)
    options = {"word_timestamps": True, "initial_prompt": VERBATIM_PROMPT}
    if kind == "sequential":
        setting = f"{threads} threads"
        segments = lambda: model.transcribe(media, condition_on_previous_text=False, **options)[0]
    else:
        pipeline = BatchedInferencePipeline(model)
        setting = f"{threads} threads, its default batch of 8 and voice activity filter"
        segments = lambda: pipeline.transcribe(media, **options)[0]
    words = lambda: [w.word for s in segments() for w in s.words]
processor = lambda: sum(resource.getrusage(resource.RUSAGE_SELF)[:2])
began, used = time.perf_counter(), processor()
heard = words()
peak = next(int(line.split()[1]) for line in open("/proc/self/status") if line.startswith("VmHWM")) / 1024
print(json.dumps({"wall": time.perf_counter() - began, "cpu": processor() - used, "peak": peak, "words": " ".join(heard),
                  "setting": setting}))
"""
KINDS = {"project": "the project, aligned (the one in use for English)",
         "project alone": "the project without the aligner (as for a language it has no model for)",
         "sequential": "faster-whisper sequential", "batched": "faster-whisper BatchedInferencePipeline"}


AS_THE_APP_RUNS = {"MALLOC_ARENA_MAX": "2"}
"""The allocator's setting that the app gives the processes it starts, transcriptions among them: every
run of these figures gets it."""


def timed(kind: str, media: Path, cores: set[int]) -> dict:
    threads = min(len(cores), 4)
    env = {**os.environ, "PYTHONPATH": str(long_media.ROOT / "backend"), **AS_THE_APP_RUNS}
    done = subprocess.run([sys.executable, "-c", TIMED, kind, str(media), str(threads)], capture_output=True, text=True, check=True,
                          env=env, preexec_fn=lambda: os.sched_setaffinity(0, cores))
    return json.loads(done.stdout)


def quietest(cores: set[int], count: int) -> set[int]:
    """The `count` cores that were busy least over a second: on a shared machine others keep some cores busy."""
    def busy() -> dict[int, int]:
        lines = [line.split() for line in Path("/proc/stat").read_text().splitlines() if line.startswith("cpu") and line[3].isdigit()]
        return {int(fields[0][3:]): sum(map(int, fields[1:4])) + sum(map(int, fields[6:9])) for fields in lines}

    before = busy()
    time.sleep(1)
    after = busy()
    return set(sorted(cores, key=lambda core: (after[core] - before[core], core))[:count])


def speeds(media: Path, said: str, length: float) -> None:
    """The shipped transcription and faster-whisper's pipelines side by side on the same file, round after round
    in turn, each round in the other order, the best round of each counted, so that a busy moment of the
    shared machine counts for none."""
    every = os.sched_getaffinity(0)
    for (where, cores), (machine, load) in itertools.product((("2 cores", quietest(every, 2)), (f"all {len(every)} cores", every)),
                                                              (("idle", nullcontext), ("every core busy", cores_busy))):
        runs: dict[str, list[dict]] = {kind: [] for kind in KINDS}
        with load(cores):
            for round_ in range(ROUNDS):
                for kind in list(KINDS)[:: 1 if round_ % 2 == 0 else -1]:
                    runs[kind].append(timed(kind, media, cores))
        best = {kind: min(found, key=lambda run: run["wall"]) for kind, found in runs.items()}
        for kind, name in KINDS.items():
            run = best[kind]
            print(f"transcription speed, {TALK_MINUTES} min of read speech, {where}, {machine}: {name} ({run['setting']}): "
                  f"wall {run['wall']:.1f} s (real-time factor {run['wall'] / length:.3f}), processor {run['cpu']:.1f} s, "
                  f"peak RSS {run['peak']:.0f} MB, WER {word_error_rate(said, run['words']):.3f}; "
                  f"wall {run['wall'] / best['batched']['wall']:.2f}x the batched pipeline's, "
                  f"processor {run['cpu'] / best['batched']['cpu']:.2f}x, peak RSS {run['peak'] / best['batched']['peak']:.2f}x")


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
def cores_busy(cores: set[int]):
    """A busy loop on each of the cores for the length of the block, as other programs may keep them."""
    loops = [subprocess.Popen([sys.executable, "-c", "while True: pass"], preexec_fn=lambda core=core: os.sched_setaffinity(0, {core}))
             for core in cores]
    try:
        yield
    finally:
        for loop in loops:
            loop.kill()
            loop.wait()


def waiting_speeds(path: Path, length: float) -> None:
    """Transcriptions in fresh processes, since the threading runtime reads its policy as it loads."""
    env = {name: value for name, value in os.environ.items() if name not in ("OMP_WAIT_POLICY", "GOMP_SPINCOUNT")}
    for machine, load in (("idle", nullcontext), ("every core busy", cores_busy)):
        timings: dict[str, list[float]] = {name: [] for name in WAITS}
        with load(os.sched_getaffinity(0)):
            for _ in range(2):
                for name, policy in WAITS.items():
                    timings[name].append(float(subprocess.run([sys.executable, "-c", TIMED_RUN, str(path)], env={**env, **policy},
                                                              capture_output=True, text=True, check=True).stdout))
        baseline = min(timings["sleeping (shipped)"])
        for name, took in timings.items():
            print(f"transcription speed: {machine}, threads {name}: real-time factor {min(took) / length:.3f}, "
                  f"ratio {min(took) / baseline:.2f}x the shipped way")


STREAMED = """
import sys
from pathlib import Path
from engine.media.ffmpeg import stream_audio
from engine.speech.recognition import SAMPLE_RATE
from engine.speech.transcription import _pieces
sum(1 for _ in _pieces(stream_audio(Path(sys.argv[1]), SAMPLE_RATE)))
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


def main() -> None:
    with scratch_folder() as folder:
        path, truths, _ = placed(folder / "placed.wav")
        length = truths[-1][1] + 1
        recogniser = Recogniser(MODEL)
        refined = TranscriptionRun(recogniser).transcribe(path).words
        raw = raw_words(recogniser, path)
        for name, words in (("raw recogniser", raw), ("refined", refined)):
            starts, ends, missed = edge_errors(words, truths)
            print(f"transcription edges, {name}, {len(truths)} stretches of recorded speech ({missed} without a word): "
                  f"starts {describe(starts)}; ends {describe(ends)} (target median <= 20 ms, p95 <= 50 ms)")
        speeds(recorded_talk(TALK_MINUTES), said_in_talk(TALK_MINUTES), TALK_MINUTES * 60)
        waiting_speeds(path, length)

    # Memory of the long file, each part in a fresh process (the peak of its own memory, which a child's
    # resource usage would not give: that starts from the parent's): the recogniser on its first minutes, and
    # the part of a run that grows with the media's length (the decoded stream cut into pieces) on all of it.
    long = speech_hours(3)
    for what, code in (("transcribing its first 3 minutes", FIRST_MINUTES), ("streaming all of it into pieces", STREAMED)):
        began = time.perf_counter()
        peak = subprocess.run([sys.executable, "-c", code, str(long)], capture_output=True, text=True, check=True,
                              env={**os.environ, **AS_THE_APP_RUNS}).stdout.strip()
        print(f"transcription memory: 3-hour file, {what}: peak RSS {int(peak) / 1024:.0f} MB in {time.perf_counter() - began:.0f} s "
              f"(the whole decoded audio alone would be {3 * 3600 * SAMPLE_RATE * 4 / 2**20:.0f} MB)")


if __name__ == "__main__":
    main()
