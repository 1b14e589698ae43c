"""Speaker labels for a transcript, from its audio: pyannote's with the user's token when it is
installed, found offline otherwise."""

import json

from engine.base.errors import EngineError
from engine.base.script import main, optional
from engine.speech.speaker_labelling import labelled, speaker_count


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
    speakers, gpu = speaker_count(optional(num_speakers)), _flag(use_gpu)
    return labelled(audio_path, transcript, speakers, optional(hf_token) or None, gpu)


if __name__ == "__main__":
    main({"diarize_and_label": diarize_and_label})
