"""The output formats and sizes an export can be written in."""

from dataclasses import dataclass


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
    # LAME's variable rate at its second-best quality: transparent speech and music at about 190 kb/s.
    "mp3": OutputFormat("mp3", (), ("-c:a", "libmp3lame", "-q:a", "2"), ("-id3v2_version", "3")),
    "m4a": OutputFormat("ipod", (), _AAC, ("-movflags", "+faststart")),
    "flac": OutputFormat("flac", (), ("-c:a", "flac")),
    "opus": OutputFormat("opus", (), ("-c:a", "libopus", "-b:a", "96k")),
}
DEFAULT_FORMAT = "mp4"
AUDIO_FORMATS = tuple(name for name, chosen in FORMATS.items() if not chosen.video)
"""The formats that hold sound only."""

# Constant rates LAME is offered at, in kb/s.
MP3_BITRATES = (128, 192, 256, 320)

# The height of a landscape picture, or the width of a portrait one.
RESOLUTIONS = {"720p": 720, "1080p": 1080, "4k": 2160}


def audio_codec(name: str, mp3_bitrate_kbps: int | None = None) -> tuple[str, ...]:
    """The sound encoder's options for a format; MP3 at a constant rate when one is given."""
    if name == "mp3" and mp3_bitrate_kbps is not None:
        return ("-c:a", "libmp3lame", "-b:a", f"{mp3_bitrate_kbps}k")
    return FORMATS[name].audio
