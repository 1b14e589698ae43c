"""The kinds of media file, told by their endings: sound only, or a picture with its sound.

The editor reads these lists through the service's schema, so a file counts as the same kind in
the open dialog, the export panel, the batch and the cleaner.
"""

from pathlib import Path

AUDIO_EXTENSIONS = ("wav", "mp3", "flac", "m4a", "ogg", "oga", "opus", "aac", "wma")
"""Endings of files that hold sound only, without the dot."""
VIDEO_EXTENSIONS = ("mp4", "m4v", "mov", "mkv", "avi", "webm")
"""Endings of files that hold a picture."""


def extension(path: str | Path) -> str:
    """The ending of the file's name in lower case, without the dot; empty when it has none."""
    return Path(path).suffix.lower().removeprefix(".")


def is_audio_file(path: str | Path) -> bool:
    return extension(path) in AUDIO_EXTENSIONS


def is_media_file(path: str | Path) -> bool:
    return is_audio_file(path) or extension(path) in VIDEO_EXTENSIONS
