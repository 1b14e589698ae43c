"""Word edges with the forced aligner against the recogniser's refined edges alone (the baseline run):
inside continuous speech and next to pauses, on espeak-ng speech whose word times are known by
construction, and on real recordings placed at known times (next to pauses) and joined without a pause
at known times (inside speech); the word error rate of
both; what a deleted word leaves in an export and what its neighbours lose; and what alignment costs on
two cores against recognition alone."""

import os
import subprocess
import sys
import time

import numpy as np

import long_media  # puts the engine and the test helpers on the path
from edge_truths import SENTENCES, describe, errors_against, espeak_speech, matched
from engine.speech.aligner import aligner_for
from engine.speech.recognition import Recogniser
from engine.speech.transcription import TranscriptionRun
from recorded_speech import joined, placed, word_error_rate
from scratch import scratch_folder
from transcription_bench import FIRST_MINUTES

MODEL = "base"
RUNS = {"aligned": aligner_for, "recogniser alone": lambda language: None}

# A transcription pinned to two cores, with and without the aligner, in a fresh process each round.
TIMED = """
import sys, time
from engine.speech.recognition import Recogniser
from engine.speech.transcription import TranscriptionRun
from engine.speech.aligner import aligner_for
aligners = aligner_for if sys.argv[2] == "aligned" else (lambda language: None)
aligners("en")
run = TranscriptionRun(Recogniser("base"), aligners=aligners)
run.transcribe(sys.argv[1])
began = time.perf_counter()
run.transcribe(sys.argv[1])
print(time.perf_counter() - began)
"""


def cut_effect(name: str, words, truths) -> None:
    """Deleting each word spoken between two others without a pause, cut at its edges: how much of its
    true sound the cut leaves in the export, and how much of its neighbours' it takes."""
    left, lost = [], []
    for truth, (first, last) in matched(words, truths):
        if truth.pause_before or truth.pause_after:
            continue
        start, end = words[first].start, words[last].end
        left.append(max(0.0, start - truth.start) + max(0.0, truth.end - end))
        lost.append(max(0.0, truth.start - start) + max(0.0, end - truth.end))
    size = lambda values: f"median {np.median(values) * 1000:.0f} ms, p95 {np.percentile(values, 95) * 1000:.0f} ms"  # noqa: E731
    print(f"deleting a word inside speech, {name} ({len(left)} words): of the deleted word left in the export {size(left)}; "
          f"of its neighbours lost {size(lost)}")


def edges(folder) -> None:
    recogniser = Recogniser(MODEL)
    for speed in (150, 190):
        path, truths, said = espeak_speech(folder, SENTENCES, speed)
        for name, aligners in RUNS.items():
            words = TranscriptionRun(recogniser, aligners=aligners).transcribe(path).words
            errors = errors_against(words, truths)
            heard = " ".join(w.word for w in words)
            print(f"word edges, espeak-ng at {speed} words a minute, {name}: inside speech: starts {describe(errors.inner_starts)}; "
                  f"ends {describe(errors.inner_ends)}")
            print(f"word edges, espeak-ng at {speed} words a minute, {name}: next to pauses: starts {describe(errors.pause_starts)}; "
                  f"ends {describe(errors.pause_ends)}; WER {word_error_rate(said, heard):.3f}")
            cut_effect(f"espeak-ng at {speed} words a minute, {name}", words, truths)
    # Real recordings have no reference for the edges inside their speech (they come without word
    # times), so they are measured next to pauses: their stretches of speech placed at known times.
    stretches_path, stretches, placed_said = placed(folder / "placed.wav")
    for name, aligners in RUNS.items():
        run = TranscriptionRun(recogniser, aligners=aligners)
        words = run.transcribe(stretches_path).words
        firsts, lasts = [], []
        for start, end in stretches:
            inside = [w for w in words if start - 0.3 <= (w.start + w.end) / 2 <= end + 0.3]
            if inside:
                firsts.append(inside[0].start - start)
                lasts.append(inside[-1].end - end)
        print(f"word edges, recorded speech placed at known times ({len(stretches)} stretches), {name}: next to pauses: "
              f"starts {describe(firsts)}; ends {describe(lasts)} (target median <= 20 ms); "
              f"WER {word_error_rate(placed_said, ' '.join(w.word for w in words)):.3f}")
    # Where two recordings' stretches are joined, one word gives way to the next with no pause: the
    # aligner's edges inside speech on real voices, against the join's known time.
    joined_path, joins = joined(folder / "joined.wav")
    for name, aligners in RUNS.items():
        words = TranscriptionRun(recogniser, aligners=aligners).transcribe(joined_path).words
        starts, ends = [], []
        for join in joins:
            before = [w for w in words if (w.start + w.end) / 2 < join]
            after = [w for w in words if (w.start + w.end) / 2 >= join]
            if before and after:
                ends.append(before[-1].end - join)
                starts.append(after[0].start - join)
        print(f"word edges, recorded speech joined without a pause at known times ({len(joins)} joins), {name}: inside speech: "
              f"starts {describe(starts)}; ends {describe(ends)}")


def cost(folder) -> None:
    """Transcriptions of the same file on two cores, alternating with and without alignment."""
    path, _, _ = espeak_speech(folder, SENTENCES * 2, 160)
    length = float(subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", str(path)],
                                  capture_output=True, text=True, check=True).stdout)
    timings: dict[str, list[float]] = {name: [] for name in RUNS}
    for _ in range(2):
        for name in RUNS:
            done = subprocess.run(["taskset", "-c", "0,1", sys.executable, "-c", TIMED, str(path), name.split()[0]],
                                  capture_output=True, text=True, check=True, env=os.environ)
            timings[name].append(float(done.stdout.strip().splitlines()[-1]))
    aligned, alone = min(timings["aligned"]), min(timings["recogniser alone"])
    print(f"alignment cost on 2 cores, {length:.0f} s of speech: transcription {aligned / length:.3f}x real time with the aligner, "
          f"{alone / length:.3f}x without; alignment adds {(aligned - alone) / length:.3f}x real time (target <= 0.15), "
          f"ratio {aligned / alone:.2f}x recognition alone")


def memory() -> None:
    """Each in a fresh process, the peak of its own memory: alignment runs piece by piece, so a long file costs no more."""
    long = long_media.speech_hours(3)
    peaks = {name: int(subprocess.run([sys.executable, "-c", FIRST_MINUTES, str(long), name.split()[-1]], capture_output=True,
                                      text=True, check=True).stdout.strip()) / 1024 for name in RUNS}
    print(f"alignment memory: 3-hour file, its first 3 minutes transcribed: peak RSS {peaks['aligned']:.0f} MB with the aligner, "
          f"{peaks['recogniser alone']:.0f} MB without, ratio {peaks['aligned'] / peaks['recogniser alone']:.2f}x")


def main() -> None:
    began = time.perf_counter()
    with scratch_folder() as folder:
        edges(folder)
        cost(folder)
    memory()
    print(f"alignment benchmark: {time.perf_counter() - began:.0f} s")


if __name__ == "__main__":
    np.seterr(all="ignore")
    main()
