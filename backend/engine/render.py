"""Rendering the kept spans of a media file into a new file with ffmpeg.

Re-encoding cuts the kept spans out of one decode of the source with ffmpeg's segment and
asegment filters and joins them with one concat filter: every frame and sample passes through the
graph once however many cuts there are, and sound is cut to the sample. (A trim filter per span
would need the whole stream copied to each of them, which grows with the square of the cuts.)
What still grows is ffmpeg's setting up of the graph, a few filters per cut: measured with
ffmpeg 5.1, a second for a thousand cuts, four for two thousand.
Stream copy joins the spans with the concat demuxer, which cuts at packets without decoding.

Output files appear whole or not at all (engine.outputs).
"""

import math
import shutil
import tempfile
from collections.abc import Iterable
from dataclasses import dataclass
from pathlib import Path
from typing import Any

from engine.ffmpeg import run_ffmpeg
from engine.media import MediaInfo, media_info
from engine.outputs import atomic_output
from engine.script import ScriptError


@dataclass(frozen=True)
class Span:
    start: float
    """Seconds from the start of the source."""
    end: float


@dataclass(frozen=True)
class OutputFormat:
    muxer: str
    video: tuple[str, ...]
    """Video encoder options; empty when the format holds sound only."""
    audio: tuple[str, ...]
    extra: tuple[str, ...] = ()


_H264 = ("-c:v", "libx264", "-preset", "veryfast", "-crf", "20", "-pix_fmt", "yuv420p")
_AAC = ("-c:a", "aac", "-b:a", "192k")
FORMATS = {
    "mp4": OutputFormat("mp4", _H264, _AAC, ("-movflags", "+faststart")),
    "mov": OutputFormat("mov", _H264, _AAC, ("-movflags", "+faststart")),
    "webm": OutputFormat(
        "webm",
        ("-c:v", "libvpx-vp9", "-crf", "32", "-b:v", "0", "-deadline", "good", "-cpu-used", "4", "-row-mt", "1", "-pix_fmt", "yuv420p"),
        ("-c:a", "libopus", "-b:a", "128k"),
    ),
    "wav": OutputFormat("wav", (), ("-c:a", "pcm_s16le")),
}

# The height of a landscape picture, or the width of a portrait one.
RESOLUTIONS = {"720p": 720, "1080p": 1080, "4k": 2160}


@dataclass(frozen=True)
class RenderJob:
    source: Path
    output: Path
    keep: tuple[Span, ...]
    """The spans to keep, in source seconds; they are ordered and merged before use."""
    format: str = "mp4"
    """A key of FORMATS: chooses the codecs and the container."""
    resolution: str | None = None
    """A key of RESOLUTIONS; None keeps the source's size."""
    subtitles: Path | None = None
    """A subtitle file (SRT, WebVTT or ASS) timed in source seconds, burnt into the picture before the cuts."""


def parse_spans(value: Any) -> tuple[Span, ...]:
    """Spans from their JSON form, a list of {start, end} in seconds."""
    if not isinstance(value, list):
        raise ScriptError("Keep segments must be a list of {start, end} in seconds")
    spans = []
    for item in value:
        bounds = (item.get("start"), item.get("end")) if isinstance(item, dict) else (None, None)
        if not all(isinstance(b, (int, float)) and not isinstance(b, bool) and math.isfinite(b) for b in bounds):
            raise ScriptError(f"A keep segment needs a numeric start and end in seconds, got {item!r}")
        spans.append(Span(float(bounds[0]), float(bounds[1])))
    return tuple(spans)


def normalise(spans: Iterable[Span], duration: float) -> tuple[Span, ...]:
    """The spans inside the media, ordered, with overlapping and touching spans merged and empty ones dropped."""
    limit = duration if duration > 0 else math.inf
    clipped = sorted((max(s.start, 0.0), min(s.end, limit)) for s in spans)
    merged: list[list[float]] = []
    for start, end in clipped:
        if end <= start:
            continue
        if merged and start <= merged[-1][1]:
            merged[-1][1] = max(merged[-1][1], end)
        else:
            merged.append([start, end])
    if not merged:
        raise ScriptError("Nothing to export: the keep segments hold no time inside the media")
    return tuple(Span(start, end) for start, end in merged)


def split_points(spans: tuple[Span, ...], duration: float) -> tuple[list[float], list[int]]:
    """Where to split a stream for ordered, separate spans, and which part holds each span."""
    cuts: list[float] = []
    kept: list[int] = []
    position = 0.0
    for index, span in enumerate(spans):
        if span.start > position:
            cuts.append(span.start)
        kept.append(len(cuts))
        # Only the last span may run to the end uncut: picture spans that fall past the end of the
        # media (empty ones, after frame alignment) still need a part each.
        if index < len(spans) - 1 or duration <= 0 or span.end < duration:
            cuts.append(span.end)
        position = span.end
    return cuts, kept


def frame_spans(spans: tuple[Span, ...], fps: float, first_frame: float = 0.0) -> tuple[Span, ...]:
    """The spans for the picture: split half-way between frames, never more frames than the sound lasts.

    Concat gives each joined part the length of its longest stream and pads the sound with silence
    to it. A part's picture one frame longer than its sound would add that frame of silence at every
    cut; one frame shorter only holds its last frame a moment longer. So the output lasts exactly
    as long as the kept sound and every part starts in sync.
    """
    if fps <= 0:
        return spans
    framed = []
    for span in spans:
        first = math.ceil((span.start - first_frame) * fps - 1e-6)
        after = math.ceil((span.end - first_frame) * fps - 1e-6)
        after = min(after, first + math.floor((span.end - span.start) * fps + 1e-6))
        framed.append(Span(*(max(first_frame + (frame - 0.5) / fps, 0.0) for frame in (first, after))))
    return tuple(framed)


def _cut_chains(kind: str, pad: str, spans: tuple[Span, ...], duration: float) -> list[str]:
    """Splits one stream at the span bounds, drops the parts between spans, and labels span j's part `{kind}k{j}`."""
    prefix = "" if kind == "v" else "a"
    cuts, kept = split_points(spans, duration)
    parts = "".join(f"[{kind}{i}]" for i in range(len(cuts) + 1))
    times = "|".join(f"{cut:.6f}" for cut in cuts)
    chains = [f"[{pad}]{prefix}segment=timestamps={times}{parts}" if cuts else f"[{pad}]{prefix}null{parts}"]
    labels = {part: j for j, part in enumerate(kept)}
    for i in range(len(cuts) + 1):
        if i in labels:
            chains.append(f"[{kind}{i}]{prefix}setpts=PTS-STARTPTS[{kind}k{labels[i]}]")
        else:
            chains.append(f"[{kind}{i}]{prefix}nullsink")
    return chains


def keep_graph(
    spans: tuple[Span, ...], info: MediaInfo, video: str | None, audio: str | None
) -> tuple[list[str], str | None, str | None]:
    """Filter chains that keep the spans of the input pads `video` and `audio` and join them.

    Gives the chains and the labels of the joined video and audio (None for a pad not given).
    """
    chains: list[str] = []
    if video:
        chains += _cut_chains("v", video, frame_spans(spans, info.fps, info.video_start), info.duration)
    if audio:
        chains += _cut_chains("a", audio, spans, info.duration)
    kinds = [kind for kind, pad in (("v", video), ("a", audio)) if pad]
    inputs = "".join(f"[{kind}k{j}]" for j in range(len(spans)) for kind in kinds)
    outputs = "".join(f"[{kind}joined]" for kind in kinds)
    chains.append(f"{inputs}concat=n={len(spans)}:v={int(bool(video))}:a={int(bool(audio))}{outputs}")
    return chains, "vjoined" if video else None, "ajoined" if audio else None


def _scale(resolution: str | None, info: MediaInfo) -> str:
    if resolution is None:
        # H.264 and VP9 in 4:2:0 need even sizes.
        return "scale=trunc(iw/2)*2:trunc(ih/2)*2"
    target = RESOLUTIONS[resolution]
    return f"scale=-2:{target}" if info.width >= info.height else f"scale={target}:-2"


def render(job: RenderJob) -> Path:
    """Re-encodes the kept spans of the source into the output file and gives its path."""
    if job.format not in FORMATS:
        raise ScriptError(f'Unknown output format "{job.format}"; the formats are: {", ".join(FORMATS)}')
    if job.resolution is not None and job.resolution not in RESOLUTIONS:
        raise ScriptError(f'Unknown resolution "{job.resolution}"; the resolutions are: {", ".join(RESOLUTIONS)}')
    if job.subtitles is not None and not job.subtitles.is_file():
        raise ScriptError(f"No such subtitle file: {job.subtitles}")
    source = job.source.absolute()
    info = media_info(source)
    chosen = FORMATS[job.format]
    video = f"0:{info.video_stream}" if chosen.video and info.video_stream is not None else None
    audio = f"0:{info.audio_stream}" if info.audio_stream is not None else None
    if not video and not audio:
        wanted = "sound" if not chosen.video else "sound or pictures"
        raise ScriptError(f"{source} has no {wanted} to write as {job.format}")
    spans = normalise(job.keep, info.duration)

    with tempfile.TemporaryDirectory(prefix="quillcut-render-") as work:
        chains: list[str] = []
        if job.subtitles is not None and video:
            # Copied under a plain name so the filter graph needs no escaping of the user's path.
            captions = "captions" + "".join(c for c in job.subtitles.suffix.lower() if c.isalnum() or c == ".")
            shutil.copyfile(job.subtitles, Path(work) / captions)
            chains.append(f"[{video}]subtitles=filename={captions}[burned]")
            video = "burned"
        kept, joined_video, joined_audio = keep_graph(spans, info, video, audio)
        chains += kept
        maps: list[str] = []
        if joined_video:
            # The cuts fall between frames of the source; a steady rate puts the joined frames on one grid.
            steady = [f"fps={info.fps}"] if info.fps > 0 else []
            chains.append(f"[{joined_video}]{','.join([*steady, _scale(job.resolution, info)])}[vout]")
            maps += ["-map", "[vout]", *chosen.video]
        if joined_audio:
            maps += ["-map", f"[{joined_audio}]", *chosen.audio]
        (Path(work) / "graph.txt").write_text(";\n".join(chains))
        args = ["-i", str(source), "-filter_complex_script", "graph.txt", *maps, *chosen.extra, "-f", chosen.muxer]
        with atomic_output(job.output) as partial:
            run_ffmpeg([*args, str(partial.absolute())], cwd=Path(work))
    return job.output


def stream_copy(source: Path, output: Path, keep: Iterable[Span]) -> Path:
    """Joins the kept spans without re-encoding; cuts fall on packets, video ones on key frames."""
    source = source.absolute()
    info = media_info(source)
    spans = normalise(keep, info.duration)
    streams = [index for index in (info.video_stream, info.audio_stream) if index is not None]
    if not streams:
        raise ScriptError(f"{source} has no sound or pictures to copy")
    with tempfile.TemporaryDirectory(prefix="quillcut-copy-") as work:
        # The list names a link with a plain name, so the user's path needs no quoting in it.
        (Path(work) / "source").symlink_to(source)
        entries = "".join(f"file source\ninpoint {s.start:.6f}\noutpoint {s.end:.6f}\n" for s in spans)
        (Path(work) / "list.ffconcat").write_text("ffconcat version 1.0\n" + entries)
        maps = [arg for index in streams for arg in ("-map", f"0:{index}")]
        args = ["-f", "concat", "-i", "list.ffconcat", *maps, "-c", "copy", "-avoid_negative_ts", "make_zero"]
        with atomic_output(output) as partial:
            run_ffmpeg([*args, str(partial.absolute())], cwd=Path(work))
    return output
