"""Media made for tests: speech from espeak-ng with pauses of known edges, and synthetic video."""

import json
import subprocess
import wave
from pathlib import Path

import numpy as np


def speech(text: str, folder: Path) -> tuple[np.ndarray, int]:
    """espeak-ng's rendering of `text` with its own leading and trailing digital silence removed."""
    target = folder / "phrase.wav"
    subprocess.run(["espeak-ng", "-w", str(target), text], check=True)
    with wave.open(str(target)) as source:
        samples = np.frombuffer(source.readframes(source.getnframes()), dtype="<i2")
        return np.trim_zeros(samples), source.getframerate()


def write_wav(path: Path, samples: np.ndarray, rate: int) -> Path:
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(samples.astype("<i2").tobytes())
    return path


def speech_with_pauses(path: Path, phrases: list[str], pauses: list[float]) -> tuple[Path, list[tuple[float, float]]]:
    """Phrases joined by digital silence of the given lengths; answers the pauses' true (start, end)."""
    pieces, edges, position, rate = [], [], 0, 22050
    for index, text in enumerate(phrases):
        samples, rate = speech(text, path.parent)
        pieces.append(samples)
        position += len(samples)
        if index < len(pauses):
            gap = round(pauses[index] * rate)
            pieces.append(np.zeros(gap, dtype=np.int16))
            edges.append((position / rate, (position + gap) / rate))
            position += gap
    return write_wav(path, np.concatenate(pieces), rate), edges


def ffmpeg(*args: str) -> None:
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", *args], check=True)


def picture_and_tone(path: Path, seconds: float, size: str = "320x180") -> Path:
    """A moving test picture over a tone, as H.264 and AAC, which the player plays."""
    ffmpeg("-f", "lavfi", "-i", f"testsrc2=s={size}:r=25:d={seconds}", "-f", "lavfi", "-i", f"sine=f=440:d={seconds}",
           "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", str(path))
    return path


def probe_duration(path: Path, stream: str = "format") -> float:
    """Duration of the whole file, or of its first stream of a kind ("v:0", "a:0")."""
    entry = ["-show_entries", "format=duration"] if stream == "format" else ["-select_streams", stream, "-show_entries", "stream=duration"]
    done = subprocess.run(["ffprobe", "-v", "error", *entry, "-of", "csv=p=0", str(path)], capture_output=True, text=True, check=True)
    return float(done.stdout.strip().splitlines()[0])


def peak_db(path: Path, start: float, length: float, filters: str = "anull") -> float:
    """The sound's peak level in dBFS over a stretch of the file (-inf for digital silence)."""
    done = subprocess.run(["ffmpeg", "-hide_banner", "-nostdin", "-ss", f"{start}", "-t", f"{length}", "-i", str(path),
                           "-af", f"{filters},astats=measure_overall=Peak_level:measure_perchannel=none",
                           "-f", "null", "-"], capture_output=True, text=True, check=True)
    return float(done.stderr.split("Peak level dB:")[-1].split()[0])


def rms_db(path: Path, start: float, length: float, filters: str = "anull") -> float:
    done = subprocess.run(["ffmpeg", "-hide_banner", "-nostdin", "-ss", f"{start}", "-t", f"{length}", "-i", str(path),
                           "-af", f"{filters},astats=measure_overall=RMS_level:measure_perchannel=none",
                           "-f", "null", "-"], capture_output=True, text=True, check=True)
    return float(done.stderr.split("RMS level dB:")[-1].split()[0])


def loudness_lufs(path: Path) -> float:
    done = subprocess.run(["ffmpeg", "-hide_banner", "-nostdin", "-i", str(path), "-af", "ebur128=framelog=verbose",
                           "-f", "null", "-"], capture_output=True, text=True, check=True)
    return float(done.stderr.split("Integrated loudness:")[-1].split("I:")[1].split()[0])


def frame_luma(path: Path, at: float) -> bytes:
    """Brightness, 0 to 255, of the frame shown at `at` seconds, averaged down to 32 by 24 blocks."""
    done = subprocess.run(["ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-ss", f"{at}", "-i", str(path),
                           "-frames:v", "1", "-vf", "scale=32:24:flags=area,format=gray", "-f", "rawvideo", "-"],
                          capture_output=True, check=True)
    return done.stdout


def streams(path: Path) -> list[dict]:
    done = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_type,codec_name,width,height,nb_read_packets",
                           "-count_packets", "-of", "json", str(path)], capture_output=True, text=True, check=True)
    return json.loads(done.stdout)["streams"]
