"""What an export says about itself: title, artist, cover art, and chapters where ffmpeg cannot write them.

ffmpeg writes the tags of every format, chapters into MP4, M4A, Matroska/WebM and MP3 (ID3v2 CHAP and
CTOC frames), and cover art into MP3, M4A and FLAC. Ogg Opus and FLAC keep chapters as Vorbis comments
(CHAPTERnnn, CHAPTERnnnNAME), and Opus its cover as a picture block; those are written afterwards.
"""

import base64
from collections.abc import Sequence
from dataclasses import dataclass
from pathlib import Path

from mutagen.flac import FLAC, Picture
from mutagen.oggopus import OggOpus

from engine.base.errors import EngineError
from engine.edit.chapters import PlacedChapter

FFMPEG_CHAPTER_FORMATS = frozenset({"mp4", "mov", "webm", "m4a", "mp3"})
VORBIS_FORMATS = frozenset({"flac", "opus"})
FFMPEG_COVER_FORMATS = frozenset({"mp3", "m4a", "flac"})
COVER_FORMATS = FFMPEG_COVER_FORMATS | {"opus"}


@dataclass(frozen=True)
class Tags:
    title: str = ""
    artist: str = ""
    cover: Path | None = None
    """An image shown as the file's artwork, in formats that hold one."""

    def __bool__(self) -> bool:
        return bool(self.title or self.artist or self.cover)


def metadata_args(tags: Tags) -> list[str]:
    return [arg for key in ("title", "artist") if getattr(tags, key) for arg in ("-metadata", f"{key}={getattr(tags, key)}")]


def cover_args(index: int) -> list[str]:
    """Output options attaching input `index`'s picture as the cover of a sound-only file."""
    return ["-map", f"{index}:v:0", "-c:v", "mjpeg", "-disposition:v:0", "attached_pic"]


def _clock(seconds: float) -> str:
    millis = round(seconds * 1000)
    return f"{millis // 3600000:02}:{millis // 60000 % 60:02}:{millis // 1000 % 60:02}.{millis % 1000:03}"


def write_vorbis_extras(path: Path, format_name: str, chapters: Sequence[PlacedChapter], cover: Path | None) -> None:
    """Chapters (and for Opus the cover) as Vorbis comments of a finished FLAC or Opus file."""
    if format_name not in VORBIS_FORMATS or not (chapters or (cover and format_name == "opus")):
        return
    audio = FLAC(path) if format_name == "flac" else OggOpus(path)
    for number, chapter in enumerate(chapters, 1):
        audio[f"CHAPTER{number:03}"] = _clock(chapter.start)
        audio[f"CHAPTER{number:03}NAME"] = chapter.title
    if cover and format_name == "opus":
        picture = Picture()
        picture.type = 3
        picture.mime = "image/png" if cover.suffix.lower() == ".png" else "image/jpeg"
        picture.data = cover.read_bytes()
        audio["METADATA_BLOCK_PICTURE"] = base64.b64encode(picture.write()).decode("ascii")
    try:
        audio.save()
    except Exception as failure:  # mutagen raises its own error types per format
        raise EngineError(f"Could not write the chapters into the {format_name} file: {failure}") from None
