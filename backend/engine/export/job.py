"""What an export is asked to do: the edit, its options and where the output goes.

Each option that alters the picture or the sound says so where it is declared: the test of its
value that tells when it does, and its name for people. Whether an export may copy the streams as
they are, and why not, is read from those declarations, so a new option cannot be forgotten there.
"""

from collections.abc import Callable, Mapping, Sequence
from dataclasses import dataclass, field, fields
from pathlib import Path
from typing import Any

from engine.edit.chapters import Chapter
from engine.edit.spans import Span
from engine.edit.timeline import SpeedRange
from engine.export.background import Replacement
from engine.export.formats import DEFAULT_FORMAT
from engine.export.tags import Tags

# A keep list this close to the whole media cuts nothing a viewer could notice.
WHOLE_TOLERANCE = 0.05
_CHANGES_MEDIA = "changes_media"


def _changes_media(default: Any, reason: str, when: Callable[[Any], bool] = bool) -> Any:
    """A field whose value, when `when` holds of it, changes the media itself, which a stream copy
    cannot do; `reason` names it for people."""
    return field(default=default, metadata={_CHANGES_MEDIA: (reason, when)})


def _given(value: Any) -> bool:
    return value is not None


@dataclass(frozen=True)
class Zoom:
    factor: float
    """1 shows the whole picture; 2 shows the middle half of its width and height."""
    pan_x: float
    """-1 .. 1: moves the shown part from the left edge to the right edge."""
    pan_y: float


@dataclass(frozen=True)
class Music:
    path: Path
    """Looped for as long as the output lasts."""
    volume_db: float
    ducking: bool
    ducking_db: float
    attack_ms: float
    release_ms: float


@dataclass(frozen=True)
class ExportJob:
    source: Path
    output: Path
    keep: tuple[Span, ...]
    """Spans of the source to keep; anything but the whole media is a cut, which a stream copy cannot make."""
    mutes: tuple[Span, ...] = _changes_media((), "mute zones")
    gains: tuple[tuple[Span, float], ...] = _changes_media((), "gain")
    global_gain_db: float = _changes_media(0.0, "gain")
    speeds: tuple[SpeedRange, ...] = _changes_media((), "speed zones", lambda speeds: any(r.speed != 1 for r in speeds))
    fast: bool = False
    """Stream copy, when the edit asks for nothing that needs re-encoding."""
    resolution: str | None = "1080p"
    format: str = DEFAULT_FORMAT
    enhance: bool = _changes_media(False, "enhanced audio")
    loudness_target: float | None = _changes_media(None, "loudness normalisation", _given)
    """Integrated loudness in LUFS to bring the output to; None leaves the level alone."""
    loudness_preset: str | None = None
    """A named target ("podcast", "streaming", "broadcast") that sets the level for the output's
    channels in place of `loudness_target`; None or "custom" keeps that."""
    true_peak_db: float = -1.0
    """The ceiling the normalised output's true peaks stay under, in dBTP."""
    captions: str = _changes_media("none", "burnt-in captions", lambda captions: captions == "burn-in")
    """"none", "burn-in" or "sidecar"."""
    caption_speakers: bool = False
    """Whether the captions name the speaker where a turn starts."""
    words: tuple[Mapping[str, Any], ...] = field(default=(), repr=False)
    deleted: tuple[int, ...] = ()
    zoom: Zoom | None = _changes_media(None, "zoom", lambda zoom: zoom is not None and zoom.factor > 1)
    clips: tuple[Path, ...] = _changes_media((), "appended clips")
    music: Music | None = _changes_media(None, "background music", _given)
    background: Replacement | None = _changes_media(None, "background replacement", _given)
    """What replaces the background behind the speaker; None keeps the picture as it is."""
    subtitles: Path | None = _changes_media(None, "subtitles", _given)
    """A subtitle file (SRT, WebVTT or ASS) timed in source seconds, burnt into the picture."""
    chapters: tuple[Chapter, ...] = ()
    """Chapter marks in source seconds, written into containers that hold chapters."""
    mp3_bitrate_kbps: int | None = None
    """A constant MP3 rate; None encodes MP3 at a variable rate."""
    tags: Tags = Tags()


def export_job(source: Path, output: Path, keep: Sequence[Span], *, mode: str = "reencode", captions: str = "none",
               words: Sequence[Mapping[str, Any]] = (), **options: Any) -> ExportJob:
    """The job of an export asked for as the export panel asks: in "fast" or "reencode" `mode`,
    with `words` to make captions of, which only count when `captions` are asked for; the other
    options are the job's own fields, given as they are."""
    return ExportJob(source=source, output=output, keep=tuple(keep), fast=mode == "fast", captions=captions,
                     words=tuple(words) if captions != "none" else (), **options)


def _whole(keep: Sequence[Span], duration: float) -> bool:
    return len(keep) == 1 and keep[0].start <= WHOLE_TOLERANCE and keep[0].end >= duration - WHOLE_TOLERANCE


def reencode_reasons(job: ExportJob, keep: Sequence[Span], duration: float) -> tuple[str, ...]:
    """What, in the edit asked for, changes the media itself so that a stream copy cannot make it;
    each named for people, once, in the order of the job's fields; empty when a copy can. `keep` is
    the job's keep list fitted to the media's `duration`."""
    reasons = [] if _whole(keep, duration) else ["cuts"]
    for option in fields(job):
        reason, when = option.metadata.get(_CHANGES_MEDIA, ("", None))
        if when is not None and when(getattr(job, option.name)) and reason not in reasons:
            reasons.append(reason)
    return tuple(reasons)


def needs_reencode(job: ExportJob, keep: Sequence[Span], duration: float) -> bool:
    """Whether anything asked for changes the media itself, which a stream copy cannot do."""
    return bool(reencode_reasons(job, keep, duration))
