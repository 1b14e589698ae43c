"""What a media file holds, read from ffprobe: duration, size, container, picture and frame rate."""

from dataclasses import asdict, dataclass
from fractions import Fraction
from pathlib import Path
from typing import Any

from engine.media.ffmpeg import probe


@dataclass(frozen=True)
class MediaInfo:
    duration: float
    """Seconds; 0 when the container does not say."""
    size: int
    """File size in bytes."""
    format: str
    """ffprobe's container name, for example "mov,mp4,m4a,3gp,3g2,mj2" or "wav"."""
    width: int
    """Picture width in pixels; 0 for audio."""
    height: int
    codec: str
    """The video codec, or the audio codec of a file without pictures."""
    fps: float
    """Frames per second; 0 for audio."""
    video_stream: int | None
    """ffmpeg's index of the picture stream, None without pictures."""
    audio_stream: int | None
    """ffmpeg's index of the first sound stream, None without sound."""
    audio_channels: int
    """Channels of that sound stream; 0 without sound."""
    video_start: float
    """When the first frame is shown, in seconds from the start of the media."""

    def as_video_info(self) -> dict[str, Any]:
        """The record the host reads, fields in its order."""
        record = asdict(self)
        return {key: record[key] for key in ("duration", "size", "format", "width", "height", "codec", "fps")}


def _rate(text: str | None) -> float:
    try:
        return float(Fraction(text)) if text else 0.0
    except (ValueError, ZeroDivisionError):
        return 0.0


def _number(text: Any) -> float:
    try:
        return float(text)
    except (TypeError, ValueError):
        return 0.0


def media_info(path: str | Path) -> MediaInfo:
    """Describes a media file; cover art in an audio file does not make it a video."""
    described = probe(path)
    streams = described.get("streams", [])
    container = described.get("format", {})
    pictures = [
        s for s in streams if s.get("codec_type") == "video" and not s.get("disposition", {}).get("attached_pic")
    ]
    sounds = [s for s in streams if s.get("codec_type") == "audio"]
    video = pictures[0] if pictures else {}
    main = video or (sounds[0] if sounds else {})
    return MediaInfo(
        duration=_number(container.get("duration")) or _number(main.get("duration")),
        size=int(_number(container.get("size"))) or Path(path).stat().st_size,
        format=container.get("format_name", ""),
        width=int(video.get("width", 0)),
        height=int(video.get("height", 0)),
        codec=main.get("codec_name", ""),
        fps=round(_rate(video.get("avg_frame_rate")) or _rate(video.get("r_frame_rate")), 3),
        video_stream=video.get("index"),
        audio_stream=sounds[0].get("index") if sounds else None,
        audio_channels=int(sounds[0].get("channels", 0)) if sounds else 0,
        video_start=max(_number(video.get("start_time")) - _number(container.get("start_time")), 0.0),
    )
