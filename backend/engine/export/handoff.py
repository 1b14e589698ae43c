"""The edit handed to an editing suite: a timeline of the kept spans, pointing at the original media.

Built once as an OpenTimelineIO timeline and written through its adapters as OpenTimelineIO, Final Cut
Pro XML (xmeml, which other suites import too), FCPXML and a CMX 3600 edit decision list. The kept
spans play in order on the main tracks, a speed zone as a time warp on its piece, mute and gain zones
as volume effects where they fall, the markers on the timeline at their output times, the appended
clips after the edit and the music on a track of its own.
"""

import math
from collections.abc import Sequence
from dataclasses import dataclass
from pathlib import Path

import opentimelineio as otio

from engine.base.errors import EngineError
from engine.edit.chapters import Chapter
from engine.edit.spans import Span, normalise, to_the_end
from engine.edit.timeline import Piece, SpeedRange, output_length, output_time, pieces
from engine.edit.zone_kinds import Effect, ZoneKind, volume_zones
from engine.media.outputs import write_text_atomically
from engine.media.probe import media_info

# Adapter of each format the export offers, and the file ending it is written with.
FORMATS = {
    "otio": ("otio_json", ".otio"),
    "xmeml": ("fcp_xml", ".xml"),
    "fcpxml": ("fcpx_xml", ".fcpxml"),
    "edl": ("cmx_3600", ".edl"),
}
# A rate for sound-only media, whose timelines still count in frames.
AUDIO_RATE = 25.0


@dataclass(frozen=True)
class TimelineJob:
    source: Path
    output: Path
    format: str
    keep: tuple[Span, ...]
    speeds: tuple[SpeedRange, ...] = ()
    mutes: tuple[Span, ...] = ()
    gains: tuple[tuple[Span, float], ...] = ()
    markers: tuple[Chapter, ...] = ()
    clips: tuple[Path, ...] = ()
    music: Path | None = None


def _frames(seconds: float, rate: float) -> int:
    return math.floor(seconds * rate + 0.5)


def _range(start: float, length: float, rate: float) -> otio.opentime.TimeRange:
    return otio.opentime.TimeRange(otio.opentime.RationalTime(_frames(start, rate), rate),
                                   otio.opentime.RationalTime(_frames(length, rate), rate))


def _reference(path: Path, rate: float) -> otio.schema.ExternalReference:
    info = media_info(path)
    return otio.schema.ExternalReference(target_url=path.absolute().as_uri(), available_range=_range(0, info.duration, rate))


def _volume(piece: Piece, zones: Sequence[tuple[ZoneKind, Span, float | None]]) -> list[otio.schema.Effect]:
    """Volume effects of the zones that overlap a piece, with the part of the piece they cover."""
    effects = []
    for kind, span, gain in zones:
        start, end = max(span.start, piece.start), min(span.end, piece.end)
        if end > start:
            effects.append(otio.schema.Effect(
                name=kind.name.capitalize(), effect_name="Volume",
                metadata={"quillcut": {"from": start - piece.start, "to": end - piece.start,
                                       "gain_db": gain, "mute": kind.effect is Effect.SILENCES}}))
    return effects


def _main_clips(job: TimelineJob, timeline: Sequence[Piece], rate: float, video: bool) -> list[otio.schema.Clip]:
    clips = []
    zones = volume_zones(job)
    for number, piece in enumerate(timeline, 1):
        effects = _volume(piece, zones)
        if piece.speed != 1:
            effects.append(otio.schema.LinearTimeWarp(name="Speed", time_scalar=piece.speed))
        clips.append(otio.schema.Clip(name=f"{job.source.stem} {number}", media_reference=_reference(job.source, rate),
                                      source_range=_range(piece.start, piece.end - piece.start, rate), effects=effects))
    for path in job.clips:
        info = media_info(path)
        if video and info.video_stream is None:
            continue
        clips.append(otio.schema.Clip(name=path.stem, media_reference=_reference(path, rate), source_range=_range(0, info.duration, rate)))
    return clips


def build_timeline(job: TimelineJob) -> otio.schema.Timeline:
    info = media_info(job.source)
    rate = info.fps or AUDIO_RATE
    keep = to_the_end(normalise(job.keep, info.duration), info.duration)
    timeline = pieces(keep, job.speeds, info.duration)
    edit = otio.schema.Timeline(name=job.source.stem, global_start_time=otio.opentime.RationalTime(0, rate))
    if info.video_stream is not None:
        edit.tracks.append(otio.schema.Track(name="Picture", kind=otio.schema.TrackKind.Video,
                                             children=_main_clips(job, timeline, rate, video=True)))
    if info.audio_stream is not None:
        edit.tracks.append(otio.schema.Track(name="Sound", kind=otio.schema.TrackKind.Audio,
                                             children=_main_clips(job, timeline, rate, video=False)))
    if job.music is not None:
        length = output_length(timeline) + sum(media_info(p).duration for p in job.clips)
        music = min(length, media_info(job.music).duration)
        edit.tracks.append(otio.schema.Track(name="Music", kind=otio.schema.TrackKind.Audio, children=[
            otio.schema.Clip(name=job.music.stem, media_reference=_reference(job.music, rate), source_range=_range(0, music, rate))]))
    for marker in sorted(job.markers, key=lambda m: m.start):
        edit.tracks.markers.append(otio.schema.Marker(name=marker.title,
                                                      marked_range=_range(output_time(marker.start, timeline), 0, rate)))
    return edit


def write_timeline(job: TimelineJob) -> Path:
    """Writes the edit's timeline in the job's format, whole or not at all."""
    if job.format not in FORMATS:
        raise EngineError(f'Unknown timeline format "{job.format}"; the formats are: {", ".join(FORMATS)}')
    adapter, _ = FORMATS[job.format]
    edit = build_timeline(job)
    if job.format == "edl":
        # An edit decision list holds one picture track, or the sound alone.
        del edit.tracks[1:]
    return write_text_atomically(job.output.absolute(), otio.adapters.write_to_string(edit, adapter_name=adapter))
