"""Bringing an export to the loudness people publish at, under a true-peak ceiling.

Two passes of ffmpeg's EBU R128 normaliser: the first measures the edit, the second applies one
linear gain when that keeps the peaks under the ceiling, and limits them gently when it would not.
"""

import json
import re
from dataclasses import dataclass

from engine.base.errors import EngineError

# Loudness range the normaliser may leave as it is: wide enough that speech is never compressed for it.
LOUDNESS_RANGE = 50
# Integrated loudness of silence, as the meter reports it; no gain can bring it to a target.
SILENT_LUFS = -70.0

# Integrated loudness for stereo and for mono output, in LUFS.
PRESETS = {
    "podcast": (-16.0, -19.0),
    "streaming": (-14.0, -14.0),
    "broadcast": (-23.0, -23.0),
}


@dataclass(frozen=True)
class LoudnessTarget:
    lufs: float
    true_peak_db: float = -1.0


def target_for(preset: str | None, custom_lufs: float, mono: bool, true_peak_db: float) -> LoudnessTarget:
    """The target of a named preset for this output's channels, or the custom level."""
    if preset is None or preset == "custom":
        return LoudnessTarget(custom_lufs, true_peak_db)
    if preset not in PRESETS:
        raise EngineError(f'Unknown loudness preset "{preset}"; the presets are: {", ".join(PRESETS)}')
    stereo, mono_lufs = PRESETS[preset]
    return LoudnessTarget(mono_lufs if mono else stereo, true_peak_db)


def _settings(target: LoudnessTarget) -> str:
    return f"loudnorm=I={target.lufs:g}:TP={target.true_peak_db:g}:LRA={LOUDNESS_RANGE}"


def measuring_filter(target: LoudnessTarget) -> str:
    return f"{_settings(target)}:print_format=json"


def measured(logged: str) -> dict[str, str] | None:
    """What the measuring pass found, or None for silence, which no gain brings to a level."""
    blocks = re.findall(r"\{[^{}]*\"input_i\"[^{}]*\}", logged)
    if not blocks:
        raise EngineError("The loudness meter gave no reading")
    found = json.loads(blocks[-1])
    if found["input_i"] in ("-inf", "inf") or float(found["input_i"]) <= SILENT_LUFS:
        return None
    return found


def applying_filter(target: LoudnessTarget, found: dict[str, str]) -> str:
    return (f"{_settings(target)}:measured_I={found['input_i']}:measured_TP={found['input_tp']}"
            f":measured_LRA={found['input_lra']}:measured_thresh={found['input_thresh']}"
            f":offset={found['target_offset']}:linear=true:print_format=none")
