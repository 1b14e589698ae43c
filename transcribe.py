"""Transcribes a media file into words with timings: `transcribe.py MEDIA MODEL [LANGUAGE]`.

Prints one JSON transcript ({words, segments, language}) for the host, or the reason on standard error;
when more than one voice speaks, each word and segment names its speaker. A mix of tracks is transcribed
voice by voice, so that people speaking at once each keep their words.
A run that is stopped keeps what it finished, and running it again continues from there. With the
environment variable QUILLCUT_PROGRESS_FD naming an open descriptor, it reports its progress there.
"""

import functools
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent / "backend"))

from engine.base.script import optional, run  # noqa: E402
from engine.export.track_mix import voice_of  # noqa: E402
from engine.media.tracks import tracks_of  # noqa: E402
from engine.speech.aligner import aligner_for  # noqa: E402
from engine.speech.aligner_model import KIND as ALIGNER  # noqa: E402
from engine.speech.checkpoints import Checkpoints, default_folder  # noqa: E402
from engine.speech.progress import TranscriptionLines  # noqa: E402
from engine.speech.recognition import Recogniser  # noqa: E402 - the engine is found through the path set above
from engine.speech.speaker_pass import with_voices_when_several  # noqa: E402
from engine.speech.track_transcripts import transcribe_voices  # noqa: E402
from engine.speech.transcription import TranscriptionRun  # noqa: E402


def transcribe(media_path: str, model_name: str, language: str = "null") -> dict:
    lines = TranscriptionLines()
    lines.stage("loading")
    model = Recogniser(model_name, on_step=lines.step)
    # The aligner is got ready once the language is known, its steps told apart from the recogniser's;
    # one function for the run, as the aligners are kept by language and that function.
    aligner_steps = functools.partial(lines.step, model=ALIGNER)

    def run_with(report) -> TranscriptionRun:
        return TranscriptionRun(model, Checkpoints(default_folder()), report, lambda language: aligner_for(language, aligner_steps))

    tracks = tracks_of(Path(media_path))
    if tracks is not None:
        voices = [(voice_of(Path(media_path), index), track.speaker or f"Speaker {index + 1}") for index, track in enumerate(tracks)]
        return transcribe_voices(run_with, voices, optional(language), lines.progress)
    return with_voices_when_several(media_path, run_with(lines.progress).transcribe(media_path, optional(language)).as_record())


if __name__ == "__main__":
    sys.exit(run(transcribe, sys.argv[1:]))
