"""POST /tracks/mix: tracks recorded together, placed against each other and mixed into one sound to edit."""

from pathlib import Path
from typing import Literal

from fastapi import APIRouter
from pydantic import Field

from engine.audio.track_offsets import SHARED_START, offset_between
from engine.export.track_mix import cached_mix
from engine.media.tracks import Track
from service.answer_model import AnswerModel
from service.paths import existing_file
from service.request_model import RequestModel

router = APIRouter(prefix="/tracks")


class TrackSettings(RequestModel):
    path: str
    offset: float | None = Field(default=None, ge=-60, le=60)
    """Seconds after the first track at which this one starts; found from the sound when left out."""
    gain_db: float = Field(default=0.0, ge=-60, le=24)
    muted: bool = False
    channel: int | None = Field(default=None, ge=0, le=63)
    speaker: str = ""


class MixRequest(RequestModel):
    tracks: list[TrackSettings] = Field(min_length=1, max_length=16)


class PlacedTrack(AnswerModel):
    path: str
    offset: float
    method: Literal["given", "shared start", "matched sound"]
    """How the offset was had: as asked, from the sound the tracks share, or taken as a shared start."""


class Mix(AnswerModel):
    mix_path: str
    tracks: list[PlacedTrack]


@router.post("/mix")
def mix(request: MixRequest) -> Mix:
    """The tracks' mix, made once per set of files and settings; the first track sets the time."""
    paths = [existing_file(track.path) for track in request.tracks]
    placed: list[tuple[float, str]] = []
    for index, (track, path) in enumerate(zip(request.tracks, paths, strict=True)):
        if track.offset is not None:
            placed.append((track.offset, "given"))
        elif index == 0:
            placed.append((0.0, SHARED_START))
        else:
            found = offset_between(paths[0], path)
            placed.append((found.seconds, found.method))
    tracks = [Track(Path(path), offset, t.gain_db, t.muted, t.channel, t.speaker)
              for t, path, (offset, _) in zip(request.tracks, paths, placed, strict=True)]
    mixed = cached_mix(tracks)
    return Mix(mix_path=str(mixed), tracks=[PlacedTrack(path=str(p), offset=o, method=m) for p, (o, m) in zip(paths, placed, strict=True)])

