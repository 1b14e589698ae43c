"""Recordings for the batch tests: espeak-ng speech with pauses of known edges, and a file that is not media."""

import shutil
from pathlib import Path

from generated_media import speech_with_pauses


def recordings(folder: Path, talks: dict[str, list[str]], pause: float = 1.0) -> dict[str, list[tuple[float, float]]]:
    """Writes each talk as NAME.wav into `folder`, its phrases a `pause` apart, plus "broken.mp3";
    answers each talk's pauses."""
    scratch = folder.parent / f"{folder.name}-scratch"
    scratch.mkdir(parents=True, exist_ok=True)
    folder.mkdir(parents=True, exist_ok=True)
    pauses = {}
    for name, phrases in talks.items():
        made, pauses[name] = speech_with_pauses(scratch / f"{name}.wav", phrases, [pause] * (len(phrases) - 1))
        shutil.move(made, folder / made.name)
    (folder / "broken.mp3").write_text("not a recording")
    shutil.rmtree(scratch)
    return pauses
