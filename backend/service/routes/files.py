"""GET /file: the media's bytes, with byte ranges so the player can seek in files of any size; HEAD
/file: the same answer without the bytes, which tells the player whether the file is still there."""

from pathlib import Path

from fastapi import APIRouter
from fastapi.responses import FileResponse

from service.paths import existing_file

router = APIRouter()

# The player picks its decoder from the content type; guessing from the system's tables is unreliable.
CONTENT_TYPES = {
    ".mp4": "video/mp4",
    ".m4v": "video/mp4",
    ".mov": "video/quicktime",
    ".mkv": "video/x-matroska",
    ".webm": "video/webm",
    ".avi": "video/x-msvideo",
    ".mpg": "video/mpeg",
    ".mpeg": "video/mpeg",
    ".ts": "video/mp2t",
    ".ogv": "video/ogg",
    ".wav": "audio/wav",
    ".mp3": "audio/mpeg",
    ".m4a": "audio/mp4",
    ".aac": "audio/aac",
    ".flac": "audio/flac",
    ".ogg": "audio/ogg",
    ".oga": "audio/ogg",
    ".opus": "audio/ogg",
    ".wma": "audio/x-ms-wma",
}


def content_type(path: Path) -> str:
    return CONTENT_TYPES.get(path.suffix.lower(), "application/octet-stream")


# Left out of the schema: a second operation of the same function would repeat its name there.
@router.head("/file", response_class=FileResponse, include_in_schema=False)
@router.get("/file", response_class=FileResponse)
def media_file(path: str) -> FileResponse:
    """Answers 200 with Accept-Ranges without a Range header, 206 for a range, 416 past the end."""
    file = existing_file(path)
    return FileResponse(file, media_type=content_type(file))
