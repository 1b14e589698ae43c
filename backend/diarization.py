"""Speaker labels for a transcript, from pyannote's diarisation of its audio."""

import json

from engine.base.errors import EngineError
from engine.base.script import main, optional
from engine.speech.speakers import label_transcript, missing_for_pyannote, pyannote_turns


def _speaker_count(text: str) -> int | None:
    given = optional(text)
    if given is None:
        return None
    if not given.isdigit() or int(given) < 1:
        raise EngineError(f"numSpeakers must be a whole number above 0, got {given!r}")
    return int(given)


def _flag(text: str) -> bool:
    if text not in ("true", "false"):
        raise EngineError(f"useGpu must be true or false, got {text!r}")
    return text == "true"


def diarize_and_label(transcription_result: str, audio_path: str, hf_token: str, num_speakers: str, use_gpu: str) -> dict:
    try:
        transcript = json.loads(transcription_result)
    except json.JSONDecodeError as failure:
        raise EngineError(f"The transcription result is not valid JSON: {failure}") from None
    if not isinstance(transcript, dict):
        raise EngineError("The transcription result must be an object")
    label_transcript(transcript, [])  # a malformed transcript fails now, before the long diarisation
    speakers, gpu, token = _speaker_count(num_speakers), _flag(use_gpu), optional(hf_token) or None
    missing = missing_for_pyannote(token)
    if missing:
        raise EngineError("Speaker labelling needs " + " and ".join(missing))
    return label_transcript(transcript, pyannote_turns(audio_path, token, speakers, gpu))


if __name__ == "__main__":
    main({"diarize_and_label": diarize_and_label})
