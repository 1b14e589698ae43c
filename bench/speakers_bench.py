"""Speakers found offline on two cores, in real speech by different people joined in turns at known times:
the diarization error rate and the share of words given the right speaker, beside one label for
everything; the speaker pass's real-time factor beside recognition's; and the memory the pass takes on
three hours of the recorded talk, beside streaming that file into recognition's pieces."""

import json
import os
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path[:0] = [str(ROOT), str(ROOT / "backend"), str(ROOT / "backend" / "tests")]

from engine.speech.models import DEFAULT, obtain_model  # noqa: E402
from engine.speech.recognition import Recogniser  # noqa: E402
from engine.speech.speaker_pass import labelled_offline, voice_turns  # noqa: E402
from engine.speech.speakers import Turn  # noqa: E402
from engine.speech.transcription import TranscriptionRun  # noqa: E402
from recorded_speech import conversation, recognised_talk, voices  # noqa: E402
from scratch import scratch_folder  # noqa: E402
from speaker_scores import error_rate, words_right  # noqa: E402
from test_support.recorded_talk import recorded_talk  # noqa: E402

CORES = 2
CASTS = {"reader and cards": ["reader", "cards"], "reader and commands": ["reader", "commands"],
         "cards and commands": ["cards", "commands"]}
PASS_MEMORY = """
import json, sys
from engine.speech.speaker_pass import voice_turns
turns = voice_turns(sys.argv[1], json.load(open(sys.argv[2])), None)
print(len({turn.speaker for turn in turns}), next(line.split()[1] for line in open("/proc/self/status") if line.startswith("VmHWM")))
"""
STREAM_MEMORY = """
import sys
from engine.media.ffmpeg import stream_audio
from engine.speech.transcription import _pieces
sum(1 for _ in _pieces(stream_audio(sys.argv[1], 16000)))
print(next(line.split()[1] for line in open("/proc/self/status") if line.startswith("VmHWM")))
"""


def _printed(script: str, *args: str) -> list[int]:
    """The figures a script prints, run in a process of its own on two cores."""
    environment = {**os.environ, "PYTHONPATH": str(ROOT / "backend")}
    done = subprocess.run(["taskset", "-c", "0,1", sys.executable, "-c", script, *args], capture_output=True, text=True,
                          check=True, env=environment)
    return [int(figure) for figure in done.stdout.split()]


def _timed(action):
    start = time.perf_counter()
    answer = action()
    return answer, time.perf_counter() - start


def main() -> None:
    os.sched_setaffinity(0, set(sorted(os.sched_getaffinity(0))[:CORES]))
    obtain_model(DEFAULT)
    recogniser = Recogniser(DEFAULT)
    spoken = voices()
    totals = {"found": [0.0, 0.0], "one label": [0.0, 0.0]}
    heard = recognition = pass_time = 0.0
    with scratch_folder() as folder:
        print(f"Speakers found offline on {CORES} cores, in real speech by two people taking turns, beside one label for all:")
        for n, (name, cast) in enumerate(CASTS.items()):
            path, truths = conversation(folder / f"talk{n}.wav", [spoken[who] for who in cast])
            transcript, seconds = _timed(lambda path=path: TranscriptionRun(recogniser).transcribe(path).as_record())
            recognition += seconds
            heard += truths[-1][1] + 1.0
            (turns, labelled), seconds = _timed(lambda path=path, transcript=transcript: (
                voice_turns(path, transcript["words"], None), labelled_offline(path, transcript, None)))
            pass_time += seconds / 2  # both calls make the same pass
            one = [Turn(word["start"], word["end"], "one") for word in transcript["words"]]
            scores = {"found": (error_rate(truths, [(t.start, t.end, t.speaker) for t in turns]), words_right(truths, labelled["words"])),
                      "one label": (error_rate(truths, [(t.start, t.end, t.speaker) for t in one]),
                                    words_right(truths, [{**w, "speaker": "one"} for w in transcript["words"]]))}
            for kind, (der, right) in scores.items():
                totals[kind][0] += der / len(CASTS)
                totals[kind][1] += right / len(CASTS)
            found = len({t.speaker for t in turns})
            print(f"  {name}: {len(transcript['words'])} words, {found} speakers found; diarization error rate "
                  f"{scores['found'][0]:.3f} vs {scores['one label'][0]:.3f}, words right {100 * scores['found'][1]:.1f} % "
                  f"vs {100 * scores['one label'][1]:.1f} %")
        print(f"  mean: diarization error rate {totals['found'][0]:.3f} vs {totals['one label'][0]:.3f}, "
              f"words right {100 * totals['found'][1]:.1f} % vs {100 * totals['one label'][1]:.1f} %")
        print(f"  real-time factor: speaker pass {pass_time / heard:.4f} vs recognition {recognition / heard:.3f} "
              f"({pass_time / recognition:.3f} of recognition's time)")
        long = recorded_talk(180)
        words = folder / "words.json"
        words.write_text(json.dumps(recognised_talk(180, lambda path: TranscriptionRun(recogniser).transcribe(path).as_record()["words"])))
        ((found, pass_peak), seconds) = _timed(lambda: _printed(PASS_MEMORY, str(long), str(words)))
        (stream_peak,) = _printed(STREAM_MEMORY, str(long))
        print(f"  3 hours of the talk (two readers in turn): {found} speakers found, peak memory {pass_peak / 1024:.0f} MiB vs "
              f"{stream_peak / 1024:.0f} MiB streaming it into recognition's pieces ({pass_peak / stream_peak:.2f}x), "
              f"real-time factor {seconds / (180 * 60):.4f}")


if __name__ == "__main__":
    main()
