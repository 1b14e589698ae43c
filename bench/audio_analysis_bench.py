"""Waveform and silence detection of an hour of speech, through the service, against bare ffmpeg; and the
memory that analysing a 3-hour recording takes, against ffmpeg's own silence detection of it."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from long_media import best_of_pairs, ffmpeg, report, running_service, seconds, speech_hours, talk_wav
from scratch import scratch_folder
from service_http import get, post, service_process

SILENCE = {"min_silence_ms": 500, "silence_db": -35}
BARE_SILENCE = ["-af", "silencedetect=n=-35dB:d=0.5", "-f", "null", "-"]
MEMORY_ROUNDS = 3
# Run in a fresh small process, which then tells the peak resident memory of the largest process below it,
# in KiB: the command or a child it waited for. A child counts from its parent's memory when it starts, so
# that only a parent this small lets the figure be the command's own.
PEAK = ("import resource, subprocess, sys; subprocess.run(sys.argv[1:], check=True);"
        " print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
# What the service runs for a waveform request and then a silence detection, with the peak of its own memory.
ANALYSIS = f"""
import sys
from pathlib import Path
from engine.audio.analysis import analyse, find_pauses
media = Path(sys.argv[1])
analyse(media)
find_pauses(media, {SILENCE["min_silence_ms"]}, {SILENCE["silence_db"]})
print(next(line.split()[1] for line in open("/proc/self/status") if line.startswith("VmHWM")))
"""


def peaks_kib(command: list[str], env: dict[str, str] | None = None) -> list[int]:
    """What the command prints, a number a line, and then the peak memory of the largest process it ran."""
    done = subprocess.run([sys.executable, "-c", PEAK, *command], env=env, capture_output=True, text=True, check=True)
    return [int(line) for line in done.stdout.split()]


def high_water_mib(pid: int) -> float:
    return next(int(line.split()[1]) for line in Path(f"/proc/{pid}/status").open() if line.startswith("VmHWM")) / 1024


def speed(folder: Path) -> None:
    hour = speech_hours(1)
    settings = {"input_path": str(hour), **SILENCE}
    cache = folder / "cache"
    with running_service({"XDG_CACHE_HOME": str(cache)}) as (url, _):
        def afresh(action):
            """The action with an empty cache, as on the first opening of the media."""
            def run():
                shutil.rmtree(cache / "quillcut", ignore_errors=True)
                return action()
            return run

        first, bare_decode = best_of_pairs(
            afresh(lambda: get(url, "/audio/waveform", path=str(hour))),
            lambda: ffmpeg("-i", str(hour), "-vn", "-ac", "1", "-f", "s16le", "/dev/null"),
        )
        second = seconds(lambda: get(url, "/audio/waveform", path=str(hour)))
        report("waveform: first answer for 1 h vs bare decode", first, bare_decode, "<= 1.2x")
        print(f"waveform: cached second answer {second * 1000:.1f} ms (target < 100 ms)")

        detect, bare_silence = best_of_pairs(
            afresh(lambda: post(url, "/audio/detect-silence", settings)),
            lambda: ffmpeg("-i", str(hour), *BARE_SILENCE),
        )
        again = seconds(lambda: post(url, "/audio/detect-silence", {**settings, "silence_db": -40, "min_silence_ms": 300}))
        report("silence: first detection in 1 h vs bare silencedetect", detect, bare_silence, "<= 1.2x")
        print(f"silence: re-detection with other settings {again * 1000:.1f} ms (target < 100 ms)")


def three_hours(folder: Path) -> None:
    """Memory: each side in fresh processes, alternating round by round, the analysis each time with an
    empty cache; then the service's own. And the size of a 3-hour waveform."""
    talk = talk_wav(3)
    rounds = []
    for round_number in range(MEMORY_ROUNDS):
        env = {**os.environ, "XDG_CACHE_HOME": str(folder / f"cache-{round_number}")}
        own, largest = peaks_kib([sys.executable, "-c", ANALYSIS, str(talk)], env)
        (bare,) = peaks_kib(["ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-i", str(talk), *BARE_SILENCE])
        rounds.append((own, largest, bare))
    own, largest, bare = (max(r[i] for r in rounds) / 1024 for i in range(3))
    print(f"memory: waveform then pauses of a 3 h WAV, peak {largest:.0f} MiB in the largest of its processes, the"
          f" analysing one or its decoding ffmpeg (the analysing one alone {own:.0f} MiB), vs {bare:.0f} MiB for bare"
          f" silencedetect, ratio {largest / bare:.2f}x (target <= 1.5x)")

    cache = folder / "service-cache"
    with service_process({"XDG_CACHE_HOME": str(cache)}) as (service, url):
        started = high_water_mib(service.pid)
        get(url, "/audio/waveform", path=str(talk))
        post(url, "/audio/detect-silence", {"input_path": str(talk), **SILENCE})
        analysed = high_water_mib(service.pid)
        size = len(get(url, "/audio/waveform", path=str(speech_hours(3))).body)
    print(f"memory: the service's own peak over the same analysis {analysed:.0f} MiB, {started:.0f} MiB as it started")
    print(f"waveform: answer for 3 h is {size / 1e6:.1f} MB (target <= 40 MB)")


def main() -> None:
    with scratch_folder() as folder:
        speed(folder)
        three_hours(folder)


if __name__ == "__main__":
    subprocess.run(["ffmpeg", "-version"], capture_output=True, check=True)
    main()
