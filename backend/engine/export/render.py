"""Rendering an edit into its output file: one ffmpeg pass, a loudness measure before it when asked.

The output appears whole or not at all, and a sidecar caption file only beside a finished output.
Progress is reported from ffmpeg's own progress lines as a fraction of the output's length; a
progress callback that raises stops the export there, leaving nothing behind.
"""

import shutil
import subprocess
import tempfile
from collections.abc import Callable, Sequence
from dataclasses import dataclass, replace
from pathlib import Path

from engine.audio import loudness
from engine.audio.cleaning import measure_noise_floor, speech_cleanup_filters
from engine.base.errors import EngineError
from engine.edit.chapters import PlacedChapter, ffmetadata, place
from engine.edit.spans import Span, normalise, to_the_end
from engine.edit.timeline import on_frame, output_time, pieces
from engine.export.background import MediaPipeSegmenter, Segmenter, replace_background
from engine.export.captions import Cue, build_cues, write_srt
from engine.export.formats import FORMATS, RESOLUTIONS, audio_codec
from engine.export.graph import AppendedClip, GraphPlan, build, input_count, inputs, picture_size, total_length
from engine.export.job import ExportJob, needs_reencode, reencode_reasons
from engine.export.sound_batches import cut_sound, in_batches
from engine.export.tags import FFMPEG_CHAPTER_FORMATS, FFMPEG_COVER_FORMATS, cover_args, metadata_args, write_vorbis_extras
from engine.media.ffmpeg import ffmpeg_failure, start_ffmpeg
from engine.media.outputs import atomic_output, work_folder, write_text_atomically
from engine.media.probe import MediaInfo, media_info

# Cut into more pieces than this, a filter graph runs faster on one thread.
MANY_PIECES = 100

Progress = Callable[[float], None]


def sidecar_path(output: Path) -> Path:
    return output.with_suffix(".srt")


def _kept(job: ExportJob, info: MediaInfo) -> tuple[Span, ...]:
    return to_the_end(normalise(job.keep, info.duration), info.duration)


def copy_blockers(job: ExportJob) -> tuple[str, ...]:
    """Why `export` would re-encode this job even in fast mode, read against its media; empty when it copies."""
    info = media_info(job.source)
    return reencode_reasons(job, _kept(job, info), info.duration)


def run_ffmpeg_with_progress(args: list[str], cwd: Path, seconds: float, progress: Progress, log_level: str = "error",
                             stdin: int = subprocess.DEVNULL) -> str:
    """Runs ffmpeg, reporting the fraction of `seconds` written so far; gives what it logged."""
    command = ["-loglevel", log_level, "-nostats", "-progress", "pipe:1", *args]
    with tempfile.TemporaryFile() as log:
        process = start_ffmpeg(command, cwd=cwd, stdin=stdin, stdout=subprocess.PIPE, stderr=log, text=True)
        with process:
            try:
                for line in process.stdout:
                    key, _, value = line.strip().partition("=")
                    if key == "out_time_us" and value.isdigit() and seconds > 0:
                        progress(min(int(value) / 1e6 / seconds, 1.0))
            except BaseException:
                # A progress report may stop the export (the caller gave up): ffmpeg stops with it.
                process.kill()
                raise
        log.seek(0)
        logged = log.read()
    if process.returncode != 0:
        raise ffmpeg_failure(process.returncode, logged)
    return logged.decode("utf-8", errors="replace")


def _clip(path: Path) -> AppendedClip:
    info = media_info(path)
    if info.video_stream is None and info.audio_stream is None:
        raise EngineError(f"The appended clip has neither picture nor sound: {path}")
    if info.duration <= 0:
        raise EngineError(f"The length of the appended clip cannot be read: {path}")
    return AppendedClip(path, info.video_stream is not None, info.audio_channels, info.duration)


def _captions(plan: GraphPlan) -> str:
    """SRT of the kept words, timed to the output."""
    cues = [
        Cue(output_time(cue.start, plan.timeline), output_time(cue.end, plan.timeline), cue.text)
        for cue in build_cues(list(plan.job.words), plan.job.deleted)
    ]
    return write_srt([cue for cue in cues if cue.end > cue.start])


def _plan(job: ExportJob, info: MediaInfo, keep: tuple[Span, ...]) -> GraphPlan:
    chosen = FORMATS[job.format]
    video = f"0:{info.video_stream}" if chosen.video and info.video_stream is not None else None
    audio = f"0:{info.audio_stream}" if info.audio_stream is not None else None
    if not video and not audio:
        raise EngineError(f"{job.source} has no sound{'' if not chosen.video else ' or pictures'} to write as {job.format}")
    music_channels = 2
    if job.music:
        music_channels = media_info(job.music.path).audio_channels
        if not music_channels:
            raise EngineError(f"The background music has no sound: {job.music.path}")
    speeds = job.speeds
    fps = info.fps or 25.0
    if video:
        # Picture and sound are cut on frame boundaries so that every kept piece lasts as long in
        # both: otherwise each joint would round the picture by up to a frame and the two drift apart.
        keep = normalise(tuple(Span(on_frame(s.start, fps), on_frame(s.end, fps)) for s in keep), info.duration)
        speeds = tuple(replace(r, start=on_frame(r.start, fps), end=on_frame(r.end, fps)) for r in speeds)
    return GraphPlan(
        job=job,
        timeline=tuple(pieces(keep, speeds, info.duration)),
        duration=info.duration,
        video=video,
        audio=audio,
        channels=info.audio_channels,
        size=picture_size(info.width, info.height, RESOLUTIONS.get(job.resolution or "")) if video else (0, 0),
        fps=fps,
        appended=tuple(_clip(path) for path in job.clips),
        music_channels=music_channels,
        cleanup=speech_cleanup_filters(measure_noise_floor(job.source)) if job.enhance and audio else None,
    )


def _render(plan: GraphPlan, work: Path, target: Path, progress: Progress) -> None:
    job = plan.job
    chosen = FORMATS[job.format]
    share = 0.0
    if job.loudness_target is not None and (plan.audio or plan.appended or job.music):
        # Measuring first lets the second pass apply one linear gain, which keeps the dynamics.
        share = 0.2
        level = loudness.target_for(job.loudness_preset, job.loudness_target, plan.layout == "mono", job.true_peak_db)
        measuring = replace(plan, video=None, loudness=loudness.measuring_filter(level))
        logged = _run_graph(measuring, work, ["-f", "null", "-"], lambda f: progress(f * share), "info")
        found = loudness.measured(logged)
        if found is not None:
            plan = replace(plan, loudness=loudness.applying_filter(level, found))
    if job.subtitles is not None and plan.video:
        # Copied under a plain name so the filter graph needs no escaping of the user's path.
        name = "source" + "".join(c for c in job.subtitles.suffix.lower() if c.isalnum() or c == ".")
        shutil.copyfile(job.subtitles, work / name)
        plan = replace(plan, source_subtitles=name)
    if job.captions == "burn-in" and plan.video:
        (work / "captions.srt").write_text(_captions(plan), encoding="utf-8")
        plan = replace(plan, subtitles="captions.srt")
    codecs = [*(chosen.video if plan.video else ()), *audio_codec(job.format, job.mp3_bitrate_kbps), *chosen.extra]
    extras = _extras(plan, work)
    _run_graph(plan, work, [*extras.outputs, *codecs, "-f", chosen.muxer, str(target)],
               lambda f: progress(share + f * (1 - share)), extra_inputs=extras.inputs)
    write_vorbis_extras(target, job.format, extras.chapters, job.tags.cover)


@dataclass(frozen=True)
class Extras:
    inputs: list[str]
    """Inputs read after the media's own."""
    outputs: list[str]
    """Output options, after the media's own mapping."""
    chapters: list[PlacedChapter]


def _extras(plan: GraphPlan, work: Path) -> Extras:
    """Chapters, tags and cover art for the output. Without chapters of its own the output carries
    none: the source's would sit at times the cuts made wrong."""
    job = plan.job
    placed = place(job.chapters, plan.timeline, total_length(plan)) if job.chapters else []
    inputs: list[str] = []
    outputs = metadata_args(job.tags)
    index = input_count(plan)
    if placed and job.format in FFMPEG_CHAPTER_FORMATS:
        (work / "chapters.txt").write_text(ffmetadata(placed), encoding="utf-8")
        inputs += ["-f", "ffmetadata", "-i", "chapters.txt"]
        outputs += ["-map_chapters", str(index)]
        index += 1
    else:
        outputs += ["-map_chapters", "-1"]
    if job.tags.cover and job.format in FFMPEG_COVER_FORMATS:
        inputs += ["-i", str(job.tags.cover)]
        outputs += cover_args(index)
    return Extras(inputs, outputs, placed)


def _with_background(plan: GraphPlan, work: Path, target: Path, progress: Progress, segmenter: Segmenter) -> None:
    """Renders the edit, then replaces the background behind the speaker in the rendered picture."""
    edited, replaced = work / f"edited.{plan.job.format}", work / f"replaced.{plan.job.format}"
    _render(plan, work, edited, lambda f: progress(f / 2))
    replace_background(edited, replaced, plan.job.background, segmenter)
    shutil.copyfile(replaced, target)


def _run_graph(plan: GraphPlan, work: Path, output_args: list[str], progress: Progress,
               log_level: str = "error", extra_inputs: Sequence[str] = ()) -> str:
    if in_batches(plan):
        with cut_sound(plan, work) as sound:
            return _run_one_graph(replace(plan, sound_cut=True), work, output_args, progress, log_level, extra_inputs, sound)
    return _run_one_graph(plan, work, output_args, progress, log_level, extra_inputs)


def _run_one_graph(plan: GraphPlan, work: Path, output_args: list[str], progress: Progress, log_level: str,
                   extra_inputs: Sequence[str], stdin: int = subprocess.DEVNULL) -> str:
    graphs = build(plan)
    # Filter threads meet on every frame of every filter: past some pieces that costs far more than
    # slicing the picture saves.
    args = ["-filter_complex_threads", "1"] if len(plan.timeline) > MANY_PIECES else []
    args += [*inputs(plan), *extra_inputs]
    for name, chains, pad in (("picture", graphs.picture, graphs.picture_out), ("sound", graphs.sound, graphs.sound_out)):
        if pad:
            (work / f"{name}.graph").write_text(";\n".join(chains))
            args += ["-filter_complex_script", f"{name}.graph"]
    maps = [arg for pad in (graphs.picture_out, graphs.sound_out) if pad for arg in ("-map", f"[{pad}]")]
    return run_ffmpeg_with_progress([*args, *maps, *output_args], work, total_length(plan), progress, log_level, stdin)


def _stream_copy(info: MediaInfo, plan: GraphPlan, work: Path, target: Path, progress: Progress) -> bool:
    """Copies the whole media into the chosen container; False when its codecs cannot go there."""
    job = plan.job
    chosen = FORMATS[job.format]
    maps = ((["-map", "0:v:0"] if chosen.video and info.video_stream is not None else [])
            + (["-map", "0:a:0"] if info.audio_stream is not None else []))
    extras = _extras(plan, work)
    try:
        run_ffmpeg_with_progress(["-i", str(job.source), *extras.inputs, *maps, "-c", "copy", *extras.outputs, *chosen.extra,
                                  "-f", chosen.muxer, str(target)],
                                 work, info.duration, progress)
    except EngineError:
        return False
    write_vorbis_extras(target, job.format, extras.chapters, job.tags.cover)
    return True


def export(job: ExportJob, progress: Progress = lambda fraction: None,
           segmenter: Callable[[], Segmenter] = MediaPipeSegmenter) -> Path:
    """Renders the job into its output file and gives the output's path."""
    if job.format not in FORMATS:
        raise EngineError(f'Unknown output format "{job.format}"; the formats are: {", ".join(FORMATS)}')
    if job.resolution is not None and job.resolution not in RESOLUTIONS:
        raise EngineError(f'Unknown resolution "{job.resolution}"; the resolutions are: {", ".join(RESOLUTIONS)}')
    if job.subtitles is not None and not job.subtitles.is_file():
        raise EngineError(f"No such subtitle file: {job.subtitles}")
    # Absolute, so that ffmpeg (run in a working folder of its own) never reads a name with a colon as a protocol.
    job = replace(job, source=job.source.absolute(), output=job.output.absolute())
    info = media_info(job.source)
    keep = _kept(job, info)
    with atomic_output(job.output) as target, work_folder("quillcut-export-") as folder:
        plan = _plan(job, info, keep)
        if job.background is not None:
            if not plan.video:
                raise EngineError(f"There is no picture whose background could be replaced in a {job.format} of {job.source}")
            # Made before any rendering, so that a missing segmentation model fails the export at once.
            _with_background(plan, folder, target, progress, segmenter())
        elif not (job.fast and not needs_reencode(job, keep, info.duration)
                  and _stream_copy(info, plan, folder, target, progress)):
            _render(plan, folder, target, progress)
        if job.captions == "sidecar":
            write_text_atomically(sidecar_path(job.output), _captions(plan))
    progress(1.0)
    return job.output
