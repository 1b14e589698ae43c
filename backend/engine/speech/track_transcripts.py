"""The transcript of a mix of tracks, made from each voice alone: where two people speak at once, the
mix's recognition would keep one of them, while each voice's own track holds all its words.

Each voice is transcribed on the mix's time line, so its words need no moving; they take the track's
speaker and are laid in time order with the other voices' words, a segment never holding two voices.
"""

from collections.abc import Callable, Sequence
from dataclasses import replace
from itertools import groupby
from pathlib import Path

from engine.speech.track_voices import own_voice
from engine.speech.transcript import Word, segmented
from engine.speech.transcription import Progress, TranscriptionRun


def transcribe_voices(run_with: Callable[[Callable[[Progress], None]], TranscriptionRun], voices: Sequence[tuple[Path, str]],
                      language: str | None, on_progress: Callable[[Progress], None]) -> dict:
    """The words of every voice (a file on the mix's time line, and its speaker), in time order, each
    with its speaker; the progress is of all the voices together, which are all as long as the mix."""
    found: list[tuple[Word, str]] = []
    for position, (voice, speaker) in enumerate(voices):
        def report(progress: Progress, position: int = position) -> None:
            on_progress(replace(progress, done=position * progress.duration + progress.done,
                                duration=len(voices) * progress.duration))

        transcript = run_with(report).transcribe(voice, language)
        language = language or transcript.language
        # Each microphone hears the others faintly, and the recogniser writes what it hears: a word
        # this track carries well under its own voice is another's, transcribed on their track.
        owned = own_voice(voice, [(word.start, word.end) for word in transcript.words])
        found += [(word, speaker) for word, own in zip(transcript.words, owned, strict=True) if own]
    found.sort(key=lambda pair: (pair[0].start, pair[0].end))
    segments = []
    for speaker, turn in groupby(found, key=lambda pair: pair[1]):
        for segment in segmented(word for word, _ in turn):
            segments.append({"id": len(segments), "start": segment.start, "end": segment.end, "text": segment.text,
                             "words": [{**w.as_record(), "speaker": speaker} for w in segment.words], "speaker": speaker})
    return {"words": [word for segment in segments for word in segment["words"]], "segments": segments, "language": language or ""}
