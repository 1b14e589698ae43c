"""The tracks of one conversation, each voice recorded on its own, mixed into one sound to edit.

Each track is brought to the same loudness first (one linear gain, measured), so a quiet guest and
a loud host sit level before the user's own gain for each; a muted track is left out. Each track is
placed at its offset, and one voice of a file with a voice per channel is one track. The mix is what
the editor plays, shows and exports, so every cut cuts all the tracks alike.
"""

import hashlib
import json
from collections.abc import Callable, Sequence
from pathlib import Path

from engine.audio import loudness
from engine.base.errors import EngineError
from engine.export.render import run_ffmpeg_with_progress
from engine.media.cache import key_lock, media_key
from engine.media.outputs import atomic_output
from engine.media.probe import media_info
from engine.media.tracks import Track, mixes_folder, tracks_of, voice_filter, write_manifest

# Each voice's level before the mix: low enough that two talking at once do not clip.
TRACK_LEVEL = loudness.LoudnessTarget(-23.0, -2.0)
MIX_RATE = 48000


def _voice(track: Track, index: int) -> str:
    return f"[{index}:a:0]{voice_filter(track)},aresample={MIX_RATE}"


def _placed(track: Track) -> str:
    if track.offset >= 0:
        return f"adelay={round(track.offset * 1000, 3)}:all=1"
    return f"atrim=start={-track.offset:.6f},asetpts=PTS-STARTPTS"


def mix_length(tracks: Sequence[Track]) -> float:
    return max(track.offset + media_info(track.path).duration for track in tracks)


def _checked(tracks: Sequence[Track]) -> None:
    for track in tracks:
        info = media_info(track.path)
        if info.audio_stream is None:
            raise EngineError(f"{track.path.name} has no sound to mix; leave it out of the tracks")
        if track.channel is not None and not 0 <= track.channel < info.audio_channels:
            raise EngineError(f"{track.path.name} has no channel {track.channel + 1}; it has {info.audio_channels}")


def _levelled(track: Track, index: int, progress: Callable[[float], None]) -> str:
    """The filter chain of one voice as the mix hears it: its channel, brought to the tracks' loudness
    (measured first), with its own gain, at its place; labelled [v<index>]."""
    logged = run_ffmpeg_with_progress(
        ["-i", str(track.path), "-filter_complex", f"{_voice(track, 0)},{loudness.measuring_filter(TRACK_LEVEL)}",
         "-f", "null", "-"], track.path.parent, media_info(track.path).duration, progress, "info")
    found = loudness.measured(logged)
    level = f",{loudness.applying_filter(TRACK_LEVEL, found)}" if found is not None else ""
    return f"{_voice(track, index)}{level},volume={track.gain_db:g}dB,{_placed(track)}[v{index}]"


def _write(tracks: Sequence[Track], heard: Sequence[int], length: float, output: Path, progress: Callable[[float], None]) -> Path:
    """Writes the voices of `heard` (indices of `tracks`) mixed, as long as the mix, as 16-bit WAV, whole or not at all."""
    _checked(tracks)
    share = 0.5 / max(1, len(heard))
    chains = [_levelled(tracks[index], index, lambda f, done=position: progress((done + f) * share))
              for position, index in enumerate(heard)]
    if heard:
        names = "".join(f"[v{index}]" for index in heard)
        graph = ";".join([*chains, f"{names}amix=inputs={len(heard)}:duration=longest:normalize=0,apad=whole_dur={length:.6f}[mix]"])
    else:
        graph = f"anullsrc=r={MIX_RATE}:cl=mono,atrim=duration={length:.6f}[mix]"
    inputs = [arg for track in tracks for arg in ("-i", str(track.path))]
    with atomic_output(output) as temporary:
        run_ffmpeg_with_progress([*inputs, "-filter_complex", graph, "-map", "[mix]", "-c:a", "pcm_s16le", "-f", "wav",
                                  str(temporary)], output.parent, length, lambda f: progress(0.5 + f * 0.5))
    return output


def write_mix(tracks: Sequence[Track], output: Path, progress: Callable[[float], None] = lambda fraction: None) -> Path:
    """Writes the mix as 16-bit WAV, whole or not at all; answers its path."""
    return _write(tracks, [i for i, track in enumerate(tracks) if not track.muted], mix_length(tracks), output, progress)


def _mix_key(tracks: Sequence[Track]) -> str:
    """Names the mix of these files as they are now, with these settings: a changed file or gain is another mix."""
    settings = [[media_key(t.path, "track"), t.offset, t.gain_db, t.muted, t.channel] for t in tracks]
    return hashlib.sha256(json.dumps(settings).encode()).hexdigest()[:32]


def cached_mix(tracks: Sequence[Track], progress: Callable[[float], None] = lambda fraction: None) -> Path:
    """The mix of the tracks in the user's cache, made once, with the tracks it was made of beside it."""
    key = _mix_key(tracks)
    mix = mixes_folder() / f"{key}.wav"
    with key_lock(key):
        if not (mix.is_file() and tracks_of(mix) is not None):
            mix.parent.mkdir(parents=True, exist_ok=True)
            write_mix(tracks, mix, progress)
            write_manifest(mix, tracks)
    return mix


def voice_of(mix: Path, index: int, progress: Callable[[float], None] = lambda fraction: None) -> Path:
    """One voice of a mix in the cache alone, as the mix hears it, on the mix's time: what a file per
    track is exported from. Made once, beside the mix."""
    tracks = tracks_of(mix)
    if tracks is None or not 0 <= index < len(tracks):
        raise EngineError(f"{mix.name} is not a mix of tracks with a track {index + 1}")
    voice = mix.with_suffix(f".voice{index}.wav")
    with key_lock(voice.name):
        if not voice.is_file():
            _write(tracks, [index], mix_length(tracks), voice, progress)
    return voice
