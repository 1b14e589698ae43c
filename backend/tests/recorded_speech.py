"""Real recorded speech shipped by the pocketsphinx-testdata package: read sentences and spoken
commands by several speakers, with their transcripts, and files built from them with known word edges."""

import re
import subprocess
from pathlib import Path

import numpy as np

from engine.speech.envelope import levels, noise_floor, sound_threshold
from generated_media import write_wav

DATA = Path("/usr/share/pocketsphinx/test/data")
RATE = 16000
_FRAME = 0.01
# Read speech holds silences of up to about 0.15 s inside words (a stop's closure before a syllable), so
# only longer ones part stretches that begin and end with whole words.
_PARTING = 0.15
# How far over a recording's noise its quietest speech (a breath before a word, a fading tail) rises.
_ONSET_DB = 6.0


def _transcripts(listing: Path) -> dict[str, str]:
    found = {}
    for line in listing.read_text().splitlines():
        match = re.match(r"\s*(?:<s>)?\s*(.*?)\s*(?:</s>)?\s*\((.+)\)\s*$", line)
        if match:
            found[match[2]] = match[1]
    return found


def recordings(folders: tuple[str, ...] = ("cards", "librivox")) -> list[tuple[Path, str]]:
    """Each recording with what is said in it, in lower case without punctuation: spoken card names
    ("cards") and sentences read from a novel ("librivox")."""
    found = []
    for folder in folders:
        texts = _transcripts(DATA / folder / ("cards.transcription" if folder == "cards" else "transcription"))
        found += [(DATA / folder / f"{name}.wav", text) for name, text in sorted(texts.items())]
    return found


def samples(path: Path) -> np.ndarray:
    done = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-i", str(path), "-ac", "1",
                           "-ar", str(RATE), "-f", "f32le", "-"], capture_output=True, check=True)
    return np.frombuffer(done.stdout, dtype=np.float32)


def island_spans(audio: np.ndarray) -> list[tuple[int, int]]:
    """The stretches of sound (first sample, sample past the last) of a recording that pauses of at least 0.15 s part.

    Each is cut where its sound rises out of the recording's own noise and sinks back into it,
    which takes in the quiet onsets and tails that lie below the level of speech.
    """
    frame_levels = levels(audio, RATE, _FRAME)
    sound = np.flatnonzero(frame_levels >= sound_threshold(frame_levels))
    if not len(sound):
        return []
    breaks = np.flatnonzero(np.diff(sound) > _PARTING / _FRAME)
    firsts, lasts = np.concatenate(([sound[0]], sound[breaks + 1])), np.concatenate((sound[breaks], [sound[-1]]))
    above_noise = frame_levels > noise_floor(frame_levels) + _ONSET_DB
    size = round(_FRAME * RATE)
    found = []
    for i, (a, b) in enumerate(zip(firsts, lasts, strict=True)):
        low, high = (lasts[i - 1] + 1 if i else 0), (firsts[i + 1] - 1 if i + 1 < len(firsts) else len(frame_levels) - 1)
        while a > low and above_noise[a - 1]:
            a -= 1
        while b < high and above_noise[b + 1]:
            b += 1
        # Shorter stretches are breaths and clicks, not words.
        if (b - a + 1) * _FRAME >= 0.12:
            found.append((a * size, min(len(audio), (b + 1) * size)))
    return found


def islands(audio: np.ndarray) -> list[np.ndarray]:
    return [audio[first:last] for first, last in island_spans(audio)]


def placed(path: Path, noise_db: float = -65.0,
           folders: tuple[str, ...] = ("cards", "librivox")) -> tuple[Path, list[tuple[float, float]], str]:
    """Every stretch of every recording (of `folders`) placed at known times, parted by 0.5 to 1.1 s of low noise.

    Answers the file, each stretch's true (start, end) in seconds, and the words said in the file.
    """
    generator = np.random.default_rng(7)
    pieces, truths, position, texts = [], [], 0, []
    for recording, text in recordings(folders):
        texts.append(text)
        for island in islands(samples(recording)):
            gap = round(generator.uniform(0.5, 1.1) * RATE)
            pieces += [np.zeros(gap, dtype=np.float32), island]
            truths.append(((position + gap) / RATE, (position + gap + len(island)) / RATE))
            position += gap + len(island)
    pieces.append(np.zeros(RATE, dtype=np.float32))
    audio = np.concatenate(pieces)
    audio = audio + generator.normal(0, 10 ** (noise_db / 20), len(audio)).astype(np.float32)
    return write_wav(path, np.clip(audio * 32767, -32768, 32767), RATE), truths, " ".join(texts)


def joined(path: Path, rounds: int = 2, run: int = 3, noise_db: float = -65.0) -> tuple[Path, list[float]]:
    """The stretches of the recordings in a shuffled order, `run` at a time joined with no pause between
    them (each run parted from the next by a second of low noise), `rounds` times over in other orders.

    Answers the file and the times where one stretch gives way to the next: there the last word of the
    one ends and the first of the other starts, inside continuous speech.
    """
    generator = np.random.default_rng(11)
    stretches = [island for recording, _ in recordings() for island in islands(samples(recording))]
    gap = np.zeros(RATE, dtype=np.float32)
    pieces, joins, position = [gap], [], len(gap)
    for _ in range(rounds):
        order = generator.permutation(len(stretches))
        for first in range(0, len(order), run):
            for number, index in enumerate(order[first:first + run]):
                if number:
                    joins.append(position / RATE)
                pieces.append(stretches[index])
                position += len(stretches[index])
            pieces.append(gap)
            position += len(gap)
    audio = np.concatenate(pieces)
    audio = audio + generator.normal(0, 10 ** (noise_db / 20), len(audio)).astype(np.float32)
    return write_wav(path, np.clip(audio * 32767, -32768, 32767), RATE), joins


# What a recogniser writes in figures or short, as the transcripts spell it out.
_SPELLED = {"mr": "mister", "mrs": "missus", "dr": "doctor", **{str(n): word for n, word in enumerate(
    "zero one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen seventeen "
    "eighteen nineteen twenty".split())}}


def in_turn(path: Path, folders: tuple[str, ...], rounds: int = 1, pauses: tuple[float, float] = (0.4, 3.0)) -> tuple[Path, float, str]:
    """The recordings of `folders` whole, read in turn `rounds` times, parted by `pauses` (shortest, longest)
    seconds of silence, as one file; answers it, its length in seconds and the words said in it."""
    generator = np.random.default_rng(7)
    taken = recordings(folders) * rounds
    audio = np.concatenate([part for recording, _ in taken
                            for part in (samples(recording), np.zeros(round(generator.uniform(*pauses) * RATE), dtype=np.float32))])
    return write_wav(path, np.clip(audio * 32767, -32768, 32767), RATE), len(audio) / RATE, " ".join(text for _, text in taken)


def plain_words(text: str) -> list[str]:
    words = re.sub(r"[^a-z0-9' ]", " ", text.lower().replace("-", " ")).split()
    return [_SPELLED.get(word, word) for word in words]


def word_error_rate(reference: str, hypothesis: str) -> float:
    """Word-level edit distance over the reference's length."""
    ref, hyp = plain_words(reference), plain_words(hypothesis)
    row = list(range(len(hyp) + 1))
    for i, r in enumerate(ref, 1):
        previous, row[0] = row[0], i
        for j, h in enumerate(hyp, 1):
            previous, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, previous + (r != h))
    return row[-1] / max(1, len(ref))


def recognised_talk(minutes: float, recognise) -> list[dict]:
    """The transcript of `minutes` of the long talk (the recordings read in turn, round after round, parted
    by pauses of 0.4 to 3 s): each recording recognised once by `recognise` (path to its words as records,
    times from its start) and its words placed where the talk says it."""
    from test_support.recorded_talk import LONGEST_PAUSE, SHORTEST_PAUSE

    heard = [(len(samples(path)) / RATE, recognise(path)) for path, _ in recordings()]
    generator = np.random.default_rng(7)
    words, position, length = [], 0.0, minutes * 60
    while position < length:
        for duration, said in heard:
            words += [{**w, "start": w["start"] + position, "end": w["end"] + position} for w in said
                      if w["end"] + position <= length]
            position += duration + generator.uniform(SHORTEST_PAUSE, LONGEST_PAUSE)
    return words


COMMANDS = ("goforward.raw", "numbers.raw", "something.raw", "tidigits/dhd.2934z.raw")
"""Spoken commands and digits, raw 16 kHz samples, by a third speaker."""


def voices() -> dict[str, list[Path]]:
    """The recordings of each of three speakers: a reader of a novel, a reader of card names, and one of commands."""
    return {"reader": [path for path, _ in recordings(("librivox",))], "cards": [path for path, _ in recordings(("cards",))],
            "commands": [DATA / name for name in COMMANDS]}


def _voice_samples(path: Path) -> np.ndarray:
    if path.suffix != ".raw":
        return samples(path)
    return (np.fromfile(path, dtype="<i2") / 32768).astype(np.float32)


def conversation(path: Path, speakers: list[list[Path]], seed: int = 7) -> tuple[Path, list[tuple[float, float, int]]]:
    """The speakers' recordings taking turns, one recording a turn, parted by 0.3 to 1 s of low noise, as one
    file; answers it and each stretch of speech (start, end, the speaker's place in `speakers`) in seconds."""
    generator = np.random.default_rng(seed)
    queues = [list(recorded) for recorded in speakers]
    pieces, truths, position = [], [], 0
    while any(queues):
        for speaker, queue in enumerate(queues):
            if not queue:
                continue
            audio = _voice_samples(queue.pop(0))
            gap = round(generator.uniform(0.3, 1.0) * RATE)
            pieces += [np.zeros(gap, dtype=np.float32), audio]
            at = position + gap
            truths += [((at + first) / RATE, (at + last) / RATE, speaker) for first, last in island_spans(audio)]
            position = at + len(audio)
    pieces.append(np.zeros(RATE, dtype=np.float32))
    audio = np.concatenate(pieces)
    audio = audio + generator.normal(0, 10 ** (-65 / 20), len(audio)).astype(np.float32)
    return write_wav(path, np.clip(audio * 32767, -32768, 32767), RATE), truths
