"""transcribe.py against a bare faster-whisper call on the same speech and model, with the same
decoding options, each in its own process as the host runs it; with the real-time factor and what
word timestamps cost."""

import subprocess
import sys
import tempfile
from pathlib import Path

from long_media import ROOT, ffmpeg, report, seconds, speech_hours

from engine.models import hub_cache
from engine.recognition import VERBATIM_PROMPT, obtain_model

SPEECH_SECONDS = 60
MODEL = "base"
BARE = """
import os, sys
from faster_whisper import WhisperModel
model = WhisperModel(sys.argv[1], device="cpu", compute_type="int8", cpu_threads=os.cpu_count())
segments, _ = model.transcribe(
    sys.argv[2], word_timestamps=sys.argv[3] == "words", initial_prompt=sys.argv[4], condition_on_previous_text=False
)
for segment in segments:
    pass
"""


def run(*args: str) -> None:
    subprocess.run([sys.executable, *args], check=True, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)


def main() -> None:
    model = obtain_model(MODEL, hub_cache())
    with tempfile.TemporaryDirectory() as folder:
        speech = Path(folder) / "speech.wav"
        ffmpeg("-i", str(speech_hours(1)), "-t", str(SPEECH_SECONDS), "-ar", "16000", "-ac", "1", str(speech))
        timings: dict[str, list[float]] = {"ours": [], "words": [], "plain": []}
        for _ in range(2):
            timings["ours"].append(seconds(lambda: run(str(ROOT / "transcribe.py"), str(speech), MODEL)))
            timings["words"].append(seconds(lambda: run("-c", BARE, str(model), str(speech), "words", VERBATIM_PROMPT)))
            timings["plain"].append(seconds(lambda: run("-c", BARE, str(model), str(speech), "plain", VERBATIM_PROMPT)))
    ours, words, plain = (min(timings[key]) for key in ("ours", "words", "plain"))
    report(f"transcription: transcribe.py vs bare faster-whisper, {MODEL} int8, {SPEECH_SECONDS} s of speech", ours, words, "<= 1.1x")
    report("transcription: bare faster-whisper with word timestamps vs without", words, plain, "<= 1.3x")
    print(f"transcription: real-time factor {SPEECH_SECONDS / ours:.1f}x for transcribe.py, {SPEECH_SECONDS / words:.1f}x bare "
          "(about 10x expected on two idle cores)")


if __name__ == "__main__":
    main()
