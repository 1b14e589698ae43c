"""Words spoken without a pause between them: their edges meet where one word's sound gives way to the
next's, so muting or cutting one leaves none of it and all of its neighbour."""

import re
import subprocess

import numpy as np
import pytest

from engine.edit.spans import Span
from engine.export.job import ExportJob
from engine.export.render import export
from engine.speech.envelope import FRAME, levels
from engine.speech.recognition import recogniser
from engine.speech.transcript import Word
from engine.speech.transcription import TranscriptionRun
from engine.speech.word_edges import refined
from generated_media import probe_duration, write_wav
from spoken_words import spoken

RATE = 16000


def sound(parts: list[tuple[float, float, float]], length: float) -> np.ndarray:
    """A steady tone at the amplitude of each part (start, end, amplitude), low noise elsewhere: sound with no pause in it."""
    t = np.arange(int(length * RATE)) / RATE
    audio = np.random.default_rng(1).normal(0, 1e-4, len(t))
    for a, b, amplitude in parts:
        inside = (t >= a) & (t < b)
        audio[inside] += amplitude * np.sin(2 * np.pi * 220 * t[inside])
    return audio.astype(np.float32)


# The voice sinks 20 dB, never into quiet, from 1.05 s to 1.15 s: off the middle of the recogniser's edges.
DIPPING = [(0.5, 1.05, 0.3), (1.05, 1.15, 0.03), (1.15, 2.0, 0.3)]


@pytest.mark.parametrize(("parts", "recognised", "meeting"), [
    (DIPPING, [("one", 0.5, 0.95), ("two", 1.4, 2.0)], 1.1),
    (DIPPING, [("one", 0.5, 1.3), ("two", 0.98, 2.0)], 1.1),
    # Level sound shows no dip: the words share the stretch neither was given.
    ([(0.5, 2.0, 0.3)], [("one", 0.5, 1.0), ("two", 1.3, 2.0)], 1.15),
], ids=["apart", "overlapping", "no dip"])
def test_words_without_a_pause_between_them_meet_at_the_dip_in_their_sound(parts, recognised, meeting):
    audio = sound(parts, 2.5)
    one, two = refined([Word(text, start, end, 0.9) for text, start, end in recognised], levels(audio, RATE), 0.0)
    assert one.end == two.start == pytest.approx(meeting, abs=2 * FRAME)
    assert (one.start, two.end) == (pytest.approx(0.5, abs=FRAME), pytest.approx(2.0, abs=FRAME))


def pcm(path) -> np.ndarray:
    done = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-i", str(path), "-ac", "1", "-ar", "48000",
                           "-f", "f32le", "-"], capture_output=True, check=True)
    return np.frombuffer(done.stdout, dtype=np.float32)


# espeak-ng marks a word where its first sound is set going; the voice glides into it from the word
# before over a few hundredths of a second.
GLIDE = 0.06


def test_muting_a_word_spoken_straight_after_another_silences_all_of_it_and_none_of_the_other(tmp_path):
    samples, rate, said = spoken("good morning everyone", "en", 175)
    starts = [w.start for w in said]
    ends_speaking = len(samples) / rate
    source = write_wav(tmp_path / "greeting.wav", np.concatenate((samples, np.zeros(rate, dtype=np.int16))), rate)
    words = TranscriptionRun(recogniser("base")).transcribe(source).words
    heard = [re.sub(r"[^a-z]", "", w.word.lower()) for w in words]
    assert heard == ["good", "morning", "everyone"]
    everyone = words[2]
    assert words[1].end == everyone.start, "no sound between the two words belongs to neither"

    output = export(ExportJob(source, tmp_path / "muted.wav", (Span(0, probe_duration(source)),),
                              mutes=(Span(everyone.start, everyone.end),), format="wav"))
    before, after = pcm(source), pcm(output)
    begins = round(starts[2] * 48000)
    changed = float(np.abs(after[:begins] - before[:begins]).max())
    assert changed < 1e-3, "all of 'good morning' is kept"
    left = float(np.abs(after[round((starts[2] + GLIDE) * 48000):round(ends_speaking * 48000)]).max())
    assert left < 1e-3, "none of 'everyone' is left"
