"""Two real speakers taking turns, each on a microphone of their own that hears the other faintly, as
the tracks of one recording are: the voices' turns in the conversation's time, and each track as its
recorder wrote it."""

from pathlib import Path

import numpy as np

from generated_media import write_wav
from recorded_speech import RATE, recordings, samples

BLEED = 0.08


def bled(voice: np.ndarray, delay: int) -> np.ndarray:
    """How faintly another microphone hears a voice: later by the way through the room, its lows thinner."""
    later = np.concatenate((np.zeros(delay, np.float32), voice))[: len(voice)]
    return BLEED * (later - 0.6 * np.concatenate(([0.0], later[:-1]))).astype(np.float32)


def conversation(folder: Path) -> dict:
    """Two real speakers taking turns, each on a microphone of their own that hears the other faintly.
    Answers each voice's turns (start, end) in the conversation's time and the two tracks' samples."""
    generator = np.random.default_rng(11)
    voices = {"host": [samples(p) for p, _ in recordings(("librivox",))],
              "guest": [samples(p) for p, _ in recordings(("cards",))][:8]}
    own = {name: [] for name in voices}
    turns = {name: [] for name in voices}
    position = 0
    for i in range(max(len(v) for v in voices.values())):
        for name, said in voices.items():
            if i >= len(said):
                continue
            gap = np.zeros(round(generator.uniform(0.3, 1.0) * RATE), np.float32)
            for other in own:
                own[other] += [said[i] if other == name else np.zeros_like(said[i]), gap]
            turns[name].append((position / RATE, (position + len(said[i])) / RATE))
            position += len(said[i]) + len(gap)
    host, guest = np.concatenate(own["host"]), np.concatenate(own["guest"])
    noise = lambda: generator.normal(0, 0.002, len(host)).astype(np.float32)  # noqa: E731
    return {"turns": turns, "host": host + bled(guest, 40) + noise(), "guest": guest + bled(host, 48) + noise(),
            "folder": folder}


def track_file(conversation: dict, name: str, late: float, file: str, scale: float = 1.0) -> Path:
    """The voice's track as its recorder wrote it, started `late` seconds before the conversation began (after, when negative)."""
    sound = conversation[name] * scale
    shift = round(abs(late) * RATE)
    sound = np.concatenate((np.zeros(shift, np.float32), sound)) if late >= 0 else sound[shift:]
    return write_wav(conversation["folder"] / file, np.clip(sound * 32767, -32768, 32767), RATE)
