"""The transcript of a mix of tracks, made from each voice alone: where two people speak at once, the
mix's recognition would keep one of them, while each voice's own track holds all its words.

Each voice is transcribed on the mix's time line, so its words need no moving; they take the track's
speaker and are laid in time order with the other voices' words, a segment never holding two voices.
"""

import threading
from collections.abc import Callable, Sequence
from concurrent.futures import ThreadPoolExecutor
from dataclasses import replace
from itertools import groupby
from pathlib import Path

from engine.speech.track_voices import own_voice
from engine.speech.transcript import Word, segmented
from engine.speech.transcription import Progress, TranscriptionRun


def transcribe_voices(run_with: Callable[[Callable[[Progress], None]], TranscriptionRun], voices: Sequence[tuple[Path, str]],
                      language: str | None, on_progress: Callable[[Progress], None]) -> dict:
    """The words of every voice (a file on the mix's time line, and its speaker), in time order, each
    with its speaker; the progress is of all the voices together, which are all as long as the mix.

    The voices are heard side by side: their passes share the recogniser's cores, so together they
    never run more threads than the process may use, and each voice's words are what it alone gives.
    Without a language given, the first voice is heard first and tells the others its language: a
    voice that says little could be heard as another language on its own."""
    done = [0.0] * len(voices)
    reporting = threading.Lock()

    def heard(position: int, language: str | None = language) -> tuple[list[Word], str]:
        def report(progress: Progress) -> None:
            with reporting:
                done[position] = progress.done
                on_progress(replace(progress, done=sum(done), duration=len(voices) * progress.duration))

        voice = voices[position][0]
        transcript = run_with(report).transcribe(voice, language)
        # Each microphone hears the others faintly, and the recogniser writes what it hears: a word
        # this track carries well under its own voice is another's, transcribed on their track.
        owned = own_voice(voice, [(word.start, word.end) for word in transcript.words])
        return [word for word, own in zip(transcript.words, owned, strict=True) if own], transcript.language

    results = [] if language else [heard(0)]
    language = language or results[0][1]
    with ThreadPoolExecutor(max(1, len(voices)), thread_name_prefix="voice") as pool:
        results += list(pool.map(lambda position: heard(position, language), range(len(results), len(voices))))
    found = [(word, speaker) for (words, _), (_, speaker) in zip(results, voices, strict=True) for word in words]
    found.sort(key=lambda pair: (pair[0].start, pair[0].end))
    segments = []
    for speaker, turn in groupby(found, key=lambda pair: pair[1]):
        for segment in segmented(word for word, _ in turn):
            segments.append({"id": len(segments), "start": segment.start, "end": segment.end, "text": segment.text,
                             "words": [{**w.as_record(), "speaker": speaker} for w in segment.words], "speaker": speaker})
    return {"words": [word for segment in segments for word in segment["words"]], "segments": segments, "language": language or ""}
