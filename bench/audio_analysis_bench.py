"""Waveform and silence detection of an hour of speech, through the service, against bare ffmpeg."""

import shutil
import subprocess
import tempfile
from pathlib import Path

from long_media import best_of_pairs, ffmpeg, report, running_service, seconds, speech_hours
from service_http import get, post


def main() -> None:
    hour = speech_hours(1)
    settings = {"input_path": str(hour), "min_silence_ms": 500, "silence_db": -35}
    with tempfile.TemporaryDirectory() as cache, running_service({"XDG_CACHE_HOME": cache}) as (url, _):
        def afresh(action):
            """The action with an empty cache, as on the first opening of the media."""
            def run():
                shutil.rmtree(Path(cache) / "quillcut", ignore_errors=True)
                return action()
            return run

        first, bare_decode = best_of_pairs(
            afresh(lambda: get(url, "/audio/waveform", path=str(hour))),
            lambda: ffmpeg("-i", str(hour), "-vn", "-ac", "1", "-f", "s16le", "/dev/null"),
        )
        second = seconds(lambda: get(url, "/audio/waveform", path=str(hour)))
        report("waveform: first answer for 1 h vs bare decode", first, bare_decode, "<= 1.2x")
        print(f"waveform: cached second answer {second * 1000:.1f} ms (target < 100 ms)")

        detect, bare_silence = best_of_pairs(
            afresh(lambda: post(url, "/audio/detect-silence", settings)),
            lambda: ffmpeg("-i", str(hour), "-af", "silencedetect=n=-35dB:d=0.5", "-f", "null", "-"),
        )
        again = seconds(lambda: post(url, "/audio/detect-silence", {**settings, "silence_db": -40, "min_silence_ms": 300}))
        report("silence: first detection in 1 h vs bare silencedetect", detect, bare_silence, "<= 1.2x")
        print(f"silence: re-detection with other settings {again * 1000:.1f} ms (target < 100 ms)")

    three = speech_hours(3)
    with tempfile.TemporaryDirectory() as cache, running_service({"XDG_CACHE_HOME": cache}) as (url, _):
        size = len(get(url, "/audio/waveform", path=str(three)).body)
    print(f"waveform: answer for 3 h is {size / 1e6:.1f} MB (target <= 40 MB)")


if __name__ == "__main__":
    subprocess.run(["ffmpeg", "-version"], capture_output=True, check=True)
    main()
