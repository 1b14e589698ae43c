"""POST /export renders the edit and answers once the output is complete, after waiting its turn while
other exports take every slot the machine has; GET /export/progress polls it."""

import asyncio
from collections.abc import Callable
from pathlib import Path
from typing import Literal, TypeVar

from fastapi import APIRouter, Request
from fastapi.concurrency import run_in_threadpool
from pydantic import Field, model_validator

from engine.base.errors import EngineError
from engine.edit.chapters import Chapter
from engine.edit.spans import Span
from engine.edit.timeline import SpeedRange
from engine.export.background import Replacement
from engine.export.formats import DEFAULT_FORMAT
from engine.export.handoff import TimelineJob, write_timeline
from engine.export.job import ExportJob, Music, Zoom, export_job
from engine.export.render import copy_blockers, export
from engine.export.tags import Tags
from engine.media.ffmpeg import Work, run_as
from engine.media.probe import media_info
from service.answer_model import AnswerModel
from service.dependencies import ExportProgressDep, ExportSlotsDep
from service.paths import existing_file, output_file
from service.request_model import RequestModel, zone_value_limits
from service.schema_enums import ExportFormat

# Seconds between looks at whether the editor still waits for the export.
DISCONNECT_CHECK = 0.5
router = APIRouter(prefix="/export")
T = TypeVar("T")


class TimeRange(RequestModel):
    start: float = Field(allow_inf_nan=False)
    end: float = Field(allow_inf_nan=False)

    @model_validator(mode="after")
    def ordered(self) -> "TimeRange":
        if self.end <= self.start:
            raise ValueError(f"end ({self.end}) must be after start ({self.start})")
        return self

    def span(self) -> Span:
        return Span(self.start, self.end)


class GainRange(TimeRange):
    gain_db: float = Field(allow_inf_nan=False, **zone_value_limits("gain"))


class SpeedZone(TimeRange):
    speed: float = Field(**zone_value_limits("speed"))


class CaptionWord(RequestModel):
    word: str
    start: float
    end: float


class ChapterMark(RequestModel):
    start: float = Field(allow_inf_nan=False, ge=0)
    """Source seconds."""
    title: str


class ZoomSetting(RequestModel):
    enabled: bool = True
    zoomFactor: float = Field(1.25, ge=1, le=10)
    panX: float = Field(0, ge=-1, le=1)
    panY: float = Field(0, ge=-1, le=1)


class MusicSetting(RequestModel):
    path: str
    volumeDb: float = Field(-10, ge=-60, le=24)
    duckingEnabled: bool = True
    duckingDb: float = Field(6, ge=0, le=60)
    duckingAttackMs: float = Field(10, gt=0, le=2000)
    duckingReleaseMs: float = Field(200, gt=0, le=9000)


class EditedMedia(RequestModel):
    """What both exports carry: the source, its edit, what is appended or mixed in, and the output."""

    input_path: str
    output_path: str
    keep_segments: list[TimeRange]
    mute_ranges: list[TimeRange] = []
    gain_ranges: list[GainRange] = []
    speed_ranges: list[SpeedZone] = []
    chapters: list[ChapterMark] = []
    additional_clips: list[str] = []
    background_music: MusicSetting | None = None

    def keep(self) -> tuple[Span, ...]:
        return tuple(r.span() for r in self.keep_segments)

    def mutes(self) -> tuple[Span, ...]:
        return tuple(r.span() for r in self.mute_ranges)

    def gains(self) -> tuple[tuple[Span, float], ...]:
        return tuple((r.span(), r.gain_db) for r in self.gain_ranges)

    def speeds(self) -> tuple[SpeedRange, ...]:
        return tuple(SpeedRange(r.start, r.end, r.speed) for r in self.speed_ranges)

    def chapter_marks(self) -> tuple[Chapter, ...]:
        return tuple(Chapter(c.start, c.title) for c in self.chapters)

    def inputs(self) -> tuple[Path, tuple[Path, ...], Path | None]:
        """The source, the appended clips and the music, each checked to be there."""
        source = existing_file(self.input_path)
        clips = tuple(existing_file(path, "appended clip") for path in self.additional_clips)
        music = existing_file(self.background_music.path, "background music") if self.background_music else None
        return source, clips, music


class ExportRequest(EditedMedia):
    # The whole output takes the limits of a gain zone.
    global_gain_db: float = Field(0, allow_inf_nan=False, **zone_value_limits("gain"))
    words: list[CaptionWord] = []
    deleted_indices: list[int] = []
    mode: Literal["fast", "reencode"] = "reencode"
    resolution: Literal["720p", "1080p", "4k"] = "1080p"
    # Strict validation would take only the enum's own members, never the text a request carries.
    format: ExportFormat = Field(ExportFormat(DEFAULT_FORMAT), strict=False,
                                 description="The container or sound format written; AudioExportFormat names the sound-only ones.")
    enhanceAudio: bool = False
    normalize_loudness: bool = False
    normalize_target_lufs: float = Field(-14, ge=-70, le=0)
    loudness_preset: Literal["podcast", "streaming", "broadcast", "custom"] | None = None
    true_peak_db: float = Field(-1, ge=-9, le=0)
    mp3_bitrate_kbps: Literal[128, 192, 256, 320] | None = None
    """A constant MP3 rate; absent for a variable one."""
    title: str = ""
    artist: str = ""
    cover_image: str | None = None
    captions: Literal["none", "burn-in", "sidecar"] = "none"
    zoom: ZoomSetting | None = None
    remove_background: bool = False
    background_replacement: str = "blur"
    background_replacement_value: str = ""


def job_of(request: ExportRequest, check_output: bool = True) -> ExportJob:
    """The render job of a request, once every file it names has been checked (the output only when
    it is to be written)."""
    source, clips, music_file = request.inputs()
    music = request.background_music
    cover = existing_file(request.cover_image, "cover image") if request.cover_image else None
    output = (output_file(request.output_path, [source, *clips, *(f for f in (music_file, cover) if f)])
              if check_output else Path(request.output_path))
    zoom = request.zoom if request.zoom and request.zoom.enabled else None
    return export_job(
        source,
        output,
        request.keep(),
        mode=request.mode,
        mutes=request.mutes(),
        gains=request.gains(),
        speeds=request.speeds(),
        global_gain_db=request.global_gain_db,
        # The panel offers a size for a re-encode only: a fast export that cannot copy keeps the source's.
        resolution=request.resolution if request.mode == "reencode" else None,
        format=request.format.value,
        enhance=request.enhanceAudio,
        loudness_target=request.normalize_target_lufs if request.normalize_loudness else None,
        captions=request.captions,
        words=tuple(w.model_dump() for w in request.words),
        deleted=tuple(request.deleted_indices),
        zoom=Zoom(zoom.zoomFactor, zoom.panX, zoom.panY) if zoom else None,
        clips=clips,
        music=Music(music_file, music.volumeDb, music.duckingEnabled, music.duckingDb,
                    music.duckingAttackMs, music.duckingReleaseMs) if music and music_file else None,
        background=Replacement.checked(request.background_replacement or "blur", request.background_replacement_value)
        if request.remove_background else None,
        chapters=request.chapter_marks(),
        mp3_bitrate_kbps=request.mp3_bitrate_kbps,
        tags=Tags(request.title, request.artist, cover),
        loudness_preset=request.loudness_preset,
        true_peak_db=request.true_peak_db,
    )


class ExportedMedia(AnswerModel):
    """What the editor tells the user once an export is done: where, how long and how big."""

    output_path: str
    duration: float
    """Seconds."""
    size_bytes: int


class ExportMethod(AnswerModel):
    stream_copy: bool
    reasons: list[str]
    """What in the edit needs re-encoding; empty when the streams are copied."""


class ExportProgressReport(AnswerModel):
    running: bool
    progress: float
    """Percent done of the latest export started, or of the last one when none runs; 0 while it waits."""
    place_in_line: int | None = None
    """Where the latest export started waits for others to end, 1 when it goes next; null once it runs."""


class WrittenTimeline(AnswerModel):
    output_path: str


async def _while_asked(task: asyncio.Future[T], connection: Request, dropped: Callable[[], object]) -> T:
    """The task's result; `dropped` is called once the request is dropped, and the task still awaited."""
    told = False
    while not (await asyncio.wait({task}, timeout=DISCONNECT_CHECK))[0]:
        if not told and await connection.is_disconnected():
            dropped()
            told = True
    return await task


@router.post("")
async def export_media(request: ExportRequest, connection: Request, progress: ExportProgressDep,
                       slots: ExportSlotsDep) -> ExportedMedia:
    job = await run_in_threadpool(job_of, request)
    export_id = progress.start()
    work = Work()
    turn_came = False

    async def in_turn() -> Path:
        nonlocal turn_came
        await slots.take(lambda place: progress.wait(export_id, place))
        turn_came = True
        try:
            progress.wait(export_id, None)
            return await run_in_threadpool(run_as, work, export, job, lambda fraction: progress.update(export_id, fraction))
        finally:
            slots.give_back()

    def dropped() -> None:
        # Nobody waits for an export whose request was dropped: one waiting leaves the line, and
        # rendering one to the end would only keep the processor busy and write a file no one asked
        # for any more. Its ffmpeg is ended at once, not at its next progress line, which a huge
        # graph may not write for minutes.
        work.stop("The export was stopped: the editor closed the request")
        if not turn_came:
            exporting.cancel()

    exporting = asyncio.ensure_future(in_turn())
    succeeded = False
    try:
        output = await _while_asked(exporting, connection, dropped)
        succeeded = True
    except asyncio.CancelledError:
        if asyncio.current_task().cancelling():
            raise
        raise EngineError(work.stopped() or "The export was stopped") from None
    finally:
        work.stop("The export has ended")
        exporting.cancel()
        progress.finish(export_id, succeeded)
    written = await run_in_threadpool(media_info, output)
    return ExportedMedia(output_path=str(output), duration=written.duration, size_bytes=output.stat().st_size)


@router.post("/method")
def export_method(request: ExportRequest) -> ExportMethod:
    """Whether a fast export of this edit copies the streams, and if not, what in it needs re-encoding.

    The output path is not looked at: the editor asks before one is chosen."""
    reasons = copy_blockers(job_of(request, check_output=False))
    return ExportMethod(stream_copy=not reasons, reasons=list(reasons))


@router.get("/progress")
def export_progress(progress: ExportProgressDep) -> ExportProgressReport:
    return ExportProgressReport.model_validate(progress.report())


class TimelineRequest(EditedMedia):
    format: Literal["otio", "xmeml", "fcpxml", "edl"]


def timeline_job_of(request: TimelineRequest) -> TimelineJob:
    source, clips, music = request.inputs()
    return TimelineJob(
        source=source,
        output=output_file(request.output_path, [source, *clips, *([music] if music else [])]),
        format=request.format,
        keep=request.keep(),
        speeds=request.speeds(),
        mutes=request.mutes(),
        gains=request.gains(),
        markers=request.chapter_marks(),
        clips=clips,
        music=music,
    )


@router.post("/timeline")
def export_timeline(request: TimelineRequest) -> WrittenTimeline:
    """Writes the edit as a timeline an editing suite opens, pointing at the original media."""
    return WrittenTimeline(output_path=str(write_timeline(timeline_job_of(request))))
