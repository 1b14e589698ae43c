"""Whose voice each word of a mix is, from the tracks it was made of: the track that carries the word
loudest, against the level of its own voice, is the microphone of the one who said it.

Each track's loudness is measured per 10 ms in one streamed decode, so a 3-hour track holds about a
million numbers, never its sound.
"""

import subprocess
from collections.abc import Mapping, Sequence
from pathlib import Path
from typing import Any

import numpy as np

from engine.base.errors import EngineError
from engine.media.ffmpeg import failure_reason, start_ffmpeg
from engine.media.tracks import Track, tracks_of, voice_filter
from engine.speech.speakers import Turn

_RATE = 8000
_FRAME = 80
"""Samples per loudness frame: 10 ms."""
_READ = _FRAME * 2 * 6000
# A track's own voice: the level its loudest tenth of frames reaches, which its bleed and noise never do.
_VOICE_PERCENTILE = 90
# How far under its own voice's level a track may carry a word and still be the one who says it: a
# soft word is within it, another voice heard through the room is well below.
_OWN_VOICE_DB = 15.0


def _frame_levels(track: Track) -> np.ndarray:
    """The track's level per frame in dB, of its voice's channel, in the track's own time."""
    args = ["-i", str(track.path), "-map", "0:a:0", "-af", f"{voice_filter(track)},aresample={_RATE}", "-f", "s16le", "pipe:1"]
    process = start_ffmpeg(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    parts, rest = [], np.zeros(0, np.float32)
    with process:
        while chunk := process.stdout.read(_READ):
            samples = np.concatenate((rest, np.frombuffer(chunk[: len(chunk) // 2 * 2], "<i2").astype(np.float32)))
            whole = len(samples) // _FRAME * _FRAME
            parts.append(np.mean(samples[:whole].reshape(-1, _FRAME) ** 2, axis=1))
            rest = samples[whole:]
        errors = process.stderr.read()
    if process.returncode != 0:
        raise EngineError(f"Could not read the sound of {track.path.name}: {failure_reason(errors)}")
    energy = np.concatenate(parts) if parts else np.zeros(0, np.float32)
    return 10 * np.log10(energy + 1.0)


def track_turns(media: str | Path, words: Sequence[Mapping[str, Any]]) -> list[Turn] | None:
    """A turn per word of a mix, named by the voice of the track that carries it; None for media that
    is not a mix of tracks, whose voices are found from the sound instead."""
    tracks = tracks_of(Path(media))
    if tracks is None:
        return None
    spans = [(float(word["start"]), float(word["end"])) for word in words]
    return [Turn(start, end, speaker) for (start, end), speaker in zip(spans, speakers_of(tracks, spans), strict=True) if speaker]


def _mean_levels(frames: np.ndarray, spans: Sequence[tuple[float, float]], offset: float = 0.0) -> list[float]:
    """The mean level of each span against the voice's own, or -inf where the track has no frames."""
    voice = float(np.percentile(frames, _VOICE_PERCENTILE)) if len(frames) else 0.0
    # Cumulative sums make each span's mean one subtraction, however many spans there are.
    sums = np.concatenate(([0.0], np.cumsum(frames - voice)))
    rate = _RATE / _FRAME
    found = []
    for start, end in spans:
        first = int(np.clip(np.floor((start - offset) * rate), 0, len(frames)))
        last = int(np.clip(np.ceil((end - offset) * rate), 0, len(frames)))
        found.append((sums[last] - sums[first]) / (last - first) if last > first else -np.inf)
    return found


def own_voice(voice: Path, spans: Sequence[tuple[float, float]]) -> list[bool]:
    """Whether the voice's track carries each span (a word it was heard to say) as its own voice, not
    as another's heard faintly through the room: its loudest moment reaches near the voice's level.
    The loudest, not the mean, as a word's edges may take in the quiet around it."""
    frames = _frame_levels(Track(voice))
    if not len(frames):
        return [False] * len(spans)
    voice_level = float(np.percentile(frames, _VOICE_PERCENTILE))
    rate = _RATE / _FRAME
    found = []
    for start, end in spans:
        first = int(np.clip(np.floor(start * rate), 0, len(frames) - 1))
        last = int(np.clip(np.ceil(end * rate), first + 1, len(frames)))
        found.append(float(frames[first:last].max()) > voice_level - _OWN_VOICE_DB)
    return found


def speakers_of(tracks: Sequence[Track], spans: Sequence[tuple[float, float]]) -> list[str]:
    """The speaker of each span of the mix's time (a word's start and end): the track whose sound over
    it stands highest above that track's own voice level."""
    heard = [track for track in tracks if not track.muted] or list(tracks)
    levels = [(track.speaker, _mean_levels(_frame_levels(track), spans, track.offset)) for track in heard]
    found = []
    for position in range(len(spans)):
        speaker, best = max(((speaker, at[position]) for speaker, at in levels), key=lambda pair: pair[1])
        found.append(speaker if best > -np.inf else "")
    return found
