"""Project files (".ruro") as the editor reads them: the media, its transcript and the cuts made of it.

A project written here opens in the editor like one it saved itself, so a result made without the
window can be refined in it.
"""

import json
from collections.abc import Mapping, Sequence
from dataclasses import dataclass, field
from pathlib import Path
from typing import Any

from engine.audio.silence import Pause
from engine.edit.silence_trim import TrimSettings
from engine.edit.spans import Span
from engine.media.outputs import write_text_atomically

VERSION = 1
EXTENSION = ".ruro"
_NO_ZOOM = {"enabled": False, "zoomFactor": 1, "panX": 0, "panY": 0}


@dataclass(frozen=True)
class TrimGroup:
    """One silence trim pass: the pauses it was made from, its settings and the cuts it made."""

    pauses: tuple[Pause, ...]
    settings: TrimSettings
    cuts: tuple[Span, ...]


@dataclass(frozen=True)
class Project:
    media: Path
    transcript: Mapping[str, Any]
    """{words, segments, language} as the recogniser answers it."""
    model: str | None = None
    """The recognition model that made the transcript."""
    cuts: tuple[Span, ...] = ()
    """Cuts that belong to no trim group, such as removed filler words."""
    trim_groups: tuple[TrimGroup, ...] = field(default=())


def _range(span: Span) -> dict[str, float]:
    return {"start": span.start, "end": span.end}


def project_record(project: Project, saved_at: str) -> dict[str, Any]:
    """The project file's object, members in the editor's order; ids numbered as the editor numbers them."""
    counter = iter(range(1, 1 << 62))
    cut_ranges = [{"id": f"cut_{next(counter)}", **_range(cut)} for cut in project.cuts]
    groups = []
    for number, group in enumerate(project.trim_groups, 1):
        group_id = f"trimgrp_{number}"
        cut_ranges += [{"id": f"cut_{next(counter)}", **_range(cut), "trimGroupId": group_id} for cut in group.cuts]
        groups.append({
            "id": group_id,
            "sourceRanges": [{**_range(p), "duration": p.duration} for p in group.pauses],
            "settings": group.settings.as_record(),
            "createdAt": saved_at,
            "updatedAt": saved_at,
        })
    record: dict[str, Any] = {"version": VERSION, "videoPath": str(project.media.absolute())}
    if project.model:
        record["transcriptionModel"] = project.model
    record.update({
        "words": list(project.transcript.get("words", [])),
        "segments": list(project.transcript.get("segments", [])),
        "cutRanges": cut_ranges,
        "muteRanges": [],
        "gainRanges": [],
        "speedRanges": [],
        "globalGainDb": 0,
        "silenceTrimGroups": groups,
        "timelineMarkers": [],
        "language": project.transcript.get("language") or "",
        "createdAt": saved_at,
        "modifiedAt": saved_at,
        "zoomConfig": _NO_ZOOM,
        "additionalClips": [],
    })
    return record


def write_project(path: Path, project: Project, saved_at: str) -> Path:
    """Writes the project whole or not at all, as JSON with two-space indentation like the editor's own."""
    return write_text_atomically(path, json.dumps(project_record(project, saved_at), indent=2, ensure_ascii=False))


def all_cuts(project: Project) -> Sequence[Span]:
    return [*project.cuts, *(cut for group in project.trim_groups for cut in group.cuts)]
