"""Cleaning a speech track: DeepFilterNet when it is installed, otherwise a chain of ffmpeg's own filters.

A video keeps its picture untouched (copied, not re-encoded) unless the output is an audio-only file.
"""

import math
from collections.abc import Sequence
from dataclasses import dataclass
from pathlib import Path

from engine.base.errors import EngineError
from engine.base.extras import importable
from engine.media.ffmpeg import probe, run_ffmpeg
from engine.media.kinds import is_audio_file
from engine.media.outputs import atomic_output, work_folder

# How the background noise is found: the level of each 50 ms window, and the quietest tenth of the
# windows that are not digital silence taken as the noise floor.
_LEVELS_FILTER = (
    "aresample=48000,asetnsamples=n=2400:p=0,astats=metadata=1:reset=1,"
    "ametadata=mode=print:key=lavfi.astats.Overall.RMS_level:file=-"
)
_LEVEL_KEY = b"lavfi.astats.Overall.RMS_level="
_QUIET_SHARE = 0.1


def noise_floor_db(levels: Sequence[float]) -> float | None:
    """The background's level in dBFS among window levels; none when all of them are digital silence."""
    sounding = sorted(level for level in levels if math.isfinite(level))
    return sounding[int(len(sounding) * _QUIET_SHARE)] if sounding else None


def speech_cleanup_filters(noise_floor: float | None) -> str:
    """Rumble below the voice goes, the measured noise is lowered, and the level is evened out gently.

    The denoiser must be told the floor: left to track it, ffmpeg's afftdn hardly lowers white
    noise at all. Strong settings would make the voice sound hollow.
    """
    floor = -80.0 if noise_floor is None else min(-20.0, max(-80.0, noise_floor + 4.0))
    return ",".join(
        [
            "highpass=f=80",
            f"afftdn=nr=20:nf={floor:.1f}",
            "acompressor=threshold=-20dB:ratio=2:attack=20:release=250:makeup=1.5",
        ]
    )


def measure_noise_floor(input_path: str | Path) -> float | None:
    """The noise floor of the first audio track, for `speech_cleanup_filters`; one decoding pass."""
    printed = run_ffmpeg(["-i", str(input_path), "-map", "0:a:0", "-af", _LEVELS_FILTER, "-f", "null", "-"])
    return noise_floor_db([float(line[len(_LEVEL_KEY) :]) for line in printed.splitlines() if line.startswith(_LEVEL_KEY)])


@dataclass(frozen=True)
class CleanedAudio:
    output_path: str
    method: str
    """"deepfilternet" or "ffmpeg": which cleaner did the work."""


def deepfilter_available() -> bool:
    """Whether DeepFilterNet can be imported and used here (it needs PyTorch, which it imports)."""
    return importable("df.enhance") is not None


def _deepfilter_wav(input_path: Path, folder: Path) -> Path:
    """The whole track enhanced by DeepFilterNet, as a WAV file at the model's own rate."""
    from df.enhance import enhance, init_df, load_audio, save_audio

    source = folder / "source.wav"
    model, state, _ = init_df()
    run_ffmpeg(["-i", str(input_path), "-map", "0:a:0", "-vn", "-ar", str(state.sr()), str(source)])
    audio, _ = load_audio(str(source), sr=state.sr())
    enhanced = folder / "enhanced.wav"
    save_audio(str(enhanced), enhance(model, state, audio), state.sr())
    return enhanced


def clean_audio(input_path: str | Path, output_path: str | Path, use_deepfilter: bool | None = None) -> CleanedAudio:
    """Writes `output_path` with the first audio track of `input_path` cleaned for speech."""
    described = probe(input_path)
    kinds = {stream.get("codec_type") for stream in described.get("streams", [])}
    if "audio" not in kinds:
        raise EngineError(f"{input_path} has no audio track to clean")
    keep_picture = "video" in kinds and not is_audio_file(output_path)
    picture = ["-map", "0:v:0", "-c:v", "copy"] if keep_picture else []
    deepfilter = deepfilter_available() if use_deepfilter is None else use_deepfilter
    with atomic_output(output_path) as temporary, work_folder("quillcut-clean-") as work:
        if deepfilter:
            enhanced = _deepfilter_wav(Path(input_path), Path(work))
            run_ffmpeg(["-i", str(input_path), "-i", str(enhanced), *picture, "-map", "1:a:0", str(temporary)])
        else:
            filters = speech_cleanup_filters(measure_noise_floor(input_path))
            run_ffmpeg(["-i", str(input_path), *picture, "-map", "0:a:0", "-af", filters, str(temporary)])
    return CleanedAudio(output_path=str(output_path), method="deepfilternet" if deepfilter else "ffmpeg")
