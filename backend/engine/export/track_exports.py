"""A file per voice of a mix of tracks: each voice alone as the mix hears it, edited as the mix is.

Each voice is first written on the mix's own time line, so the edit's cuts, zones and chapters,
which are in that time, apply to it unchanged: the files line up with each other and with the mix.
"""

import re
from collections.abc import Callable
from dataclasses import replace
from pathlib import Path

from engine.base.errors import EngineError
from engine.export.formats import AUDIO_FORMATS
from engine.export.job import ExportJob
from engine.export.render import export
from engine.export.track_mix import voice_of
from engine.media.tracks import tracks_of

# Of each voice's share of the work, the part that writes the voice on the mix's time line.
_PLACING = 0.3


def _file_name(speaker: str, number: int) -> str:
    """A speaker's name as part of a file name: no folder separators or control characters."""
    return re.sub(r"[/\\\x00-\x1f]+", "_", speaker).strip(" .") or f"track {number}"


def export_each_voice(job: ExportJob, progress: Callable[[float], None] = lambda fraction: None) -> list[Path]:
    """Writes one file per voice that is not muted, named "<output> - <speaker>", whole or not at all each."""
    tracks = tracks_of(job.source)
    if tracks is None:
        raise EngineError(f"{job.source.name} is one recording, not a mix of tracks: export it as one file")
    if job.format not in AUDIO_FORMATS:
        raise EngineError(f"A file per voice is sound alone; choose a sound format ({', '.join(AUDIO_FORMATS)}), not {job.format}")
    heard = [(index, track) for index, track in enumerate(tracks) if not track.muted]
    if not heard:
        raise EngineError("Every track is muted, so there is no voice to write; unmute one in the Tracks panel")
    written = []
    for position, (index, track) in enumerate(heard):
        def share(fraction: float, done: int = position) -> None:
            progress((done + fraction) / len(heard))

        voice = voice_of(job.source, index, lambda f: share(f * _PLACING))
        name = job.output.with_name(f"{job.output.stem} - {_file_name(track.speaker, index + 1)}{job.output.suffix}")
        written.append(export(replace(job, source=voice, output=name), lambda f: share(_PLACING + f * (1 - _PLACING))))
    return written
