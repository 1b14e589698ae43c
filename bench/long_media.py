"""Long generated media for the service's benchmarks, made once and kept under build/bench-media."""

import subprocess
import sys
import time
from collections.abc import Callable
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path[:0] = [str(ROOT), str(ROOT / "backend"), str(ROOT / "backend" / "tests")]

from generated_media import speech_with_pauses  # noqa: E402
from scratch import scratch_folder  # noqa: E402
from service_http import running_service  # noqa: E402, F401 - re-exported for the benchmarks
from test_support.recorded_talk import recorded_talk  # noqa: E402

MEDIA = ROOT / "build" / "bench-media"
PHRASES = ["Welcome back to the show", "Today we talk about editing by text", "It is faster than you think",
           "Let us look at an example", "That is the whole idea"]


def ffmpeg(*args: str) -> None:
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", *args], check=True)


def speech_hours(hours: int) -> Path:
    """An AAC file of `hours` hours of speech with pauses, as a recorded talk would have."""
    target = MEDIA / f"speech-{hours}h.m4a"
    if target.exists():
        return target
    MEDIA.mkdir(parents=True, exist_ok=True)
    if hours == 1:
        with scratch_folder() as folder:
            pattern, _ = speech_with_pauses(folder / "pattern.wav", PHRASES, [0.8, 1.3, 0.6, 2.0])
            ffmpeg("-stream_loop", "-1", "-i", str(pattern), "-t", "3600", "-ar", "48000", "-ac", "1",
                   "-c:a", "aac", "-b:a", "96k", str(target))
    else:
        hour = speech_hours(1)
        listing = MEDIA / "hours.ffconcat"
        listing.write_text("ffconcat version 1.0\n" + f"file {hour.name}\n" * hours)
        ffmpeg("-f", "concat", "-i", str(listing), "-c", "copy", str(target))
    return target


def talk_wav(hours: int) -> Path:
    """`hours` hours of the recorded talk as a 48 kHz 16-bit WAV, the form a recorder leaves a long talk in."""
    target = MEDIA / f"talk-{hours}h.wav"
    if not target.exists():
        MEDIA.mkdir(parents=True, exist_ok=True)
        partial = target.with_suffix(".partial.wav")
        ffmpeg("-i", str(recorded_talk(hours * 60)), "-ar", "48000", "-c:a", "pcm_s16le", str(partial))
        partial.replace(target)
    return target


def seconds(action: Callable[[], object]) -> float:
    start = time.perf_counter()
    action()
    return time.perf_counter() - start


def best_of_pairs(first: Callable[[], object], second: Callable[[], object], rounds: int = 3) -> tuple[float, float]:
    """The fastest of a few alternating runs of each, so that a busy moment of the machine counts for neither."""
    timings = [(seconds(first), seconds(second)) for _ in range(rounds)]
    return min(t[0] for t in timings), min(t[1] for t in timings)


def report(name: str, ours: float, baseline: float, target: str) -> None:
    print(f"{name}: {ours:.3f} s against {baseline:.3f} s, ratio {ours / baseline:.2f}x (target {target})")
