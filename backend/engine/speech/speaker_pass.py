"""Speakers found offline, on the CPU, with no model: the transcript's words tell where the speech is,
the voice of each stretch of words is grouped with the others, and the groups become the speakers.

Words closer than a short breath make one stretch of up to two seconds: long enough to tell a voice
by, short enough that a turn seldom starts inside one.
"""

from collections.abc import Mapping, Sequence
from pathlib import Path
from typing import Any

import numpy

from engine.media.ffmpeg import probe, stream_audio
from engine.speech.speakers import Turn, label_transcript
from engine.speech.track_voices import track_turns
from engine.speech.voice_clusters import voices_of
from engine.speech.voice_features import RATE, voice_sums

_BREATH = 0.3
"""Seconds of pause that end a stretch."""
_LONGEST = 2.0
"""Seconds a stretch may last."""


def stretches(words: Sequence[Mapping[str, Any]]) -> list[tuple[float, float]]:
    """The stretches of speech the words make, in time order and apart."""
    found: list[tuple[float, float]] = []
    for word in sorted(words, key=lambda word: word["start"]):
        start, end = float(word["start"]), float(word["end"])
        if found and start - found[-1][1] < _BREATH and end - found[-1][0] <= _LONGEST:
            found[-1] = (found[-1][0], max(end, found[-1][1]))
        elif found and start < found[-1][1]:
            # A word overlapping the last stretch but not fitting in it starts where that one ends.
            found.append((found[-1][1], max(end, found[-1][1])))
        else:
            found.append((start, end))
    return [(start, end) for start, end in found if end > start]


def voice_turns(media: str | Path, words: Sequence[Mapping[str, Any]], speakers: int | None) -> list[Turn]:
    """One turn per stretch of the words' speech, named by its voice; `speakers` None counts the voices."""
    probe(media)
    spans = stretches(words)
    if not spans:
        return []
    heard = voice_sums(stream_audio(media, RATE), numpy.array(spans))
    voices = voices_of(heard.voices, speakers)
    # A turn covers the sound of its stretch, not the quiet that a word's edges may take in.
    return [Turn(start, end, f"voice {voice}") for span, sounding, voice in zip(spans, heard.sounding, voices, strict=True)
            if voice >= 0 for start, end in (sounding or [span])]


def voice_count(turns: Sequence[Turn]) -> int:
    return len({turn.speaker for turn in turns})


def labelled_offline(media: str | Path, transcript: Mapping[str, Any], speakers: int | None) -> dict:
    """The transcript with a speaker on every word and segment, found from the media's voices; a mix
    of tracks gives each word the voice of its track."""
    label_transcript(transcript, [])  # a malformed transcript fails before the media is read
    if (turns := track_turns(media, transcript["words"])) is not None:
        return label_transcript(transcript, turns, named=True)
    return label_transcript(transcript, voice_turns(media, transcript["words"], speakers))


def with_voices_when_several(media: str | Path, transcript: Mapping[str, Any]) -> dict:
    """The transcript with speakers when more than one voice is heard in it (always, for a mix of
    tracks, whose voices are its tracks'); as it was otherwise."""
    if (turns := track_turns(media, transcript["words"])) is not None:
        return label_transcript(transcript, turns, named=True)
    turns = voice_turns(media, transcript["words"], None)
    return label_transcript(transcript, turns) if voice_count(turns) > 1 else dict(transcript)
