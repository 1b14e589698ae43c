"""What a batch run does to each file: the steps chosen on the command line and their settings."""

import hashlib
import json
from dataclasses import asdict, dataclass

from engine.edit.silence_trim import TrimSettings
from engine.export.formats import DEFAULT_FORMAT
from engine.speech.models import DEFAULT


@dataclass(frozen=True)
class ExportOptions:
    """The export panel's options."""

    format: str = DEFAULT_FORMAT
    mode: str = "reencode"
    """"fast" (stream copy when nothing is cut) or "reencode"."""
    resolution: str = "1080p"
    enhance_audio: bool = False
    loudness_target: float | None = None
    """Integrated loudness in LUFS; None leaves the level alone."""
    burn_captions: bool = False


@dataclass(frozen=True)
class BatchOptions:
    model: str = DEFAULT
    """The recognition model."""
    language: str | None = None
    """The spoken language's code; None detects it."""
    trim: TrimSettings | None = None
    """Pause trimming with these settings; None keeps the pauses."""
    remove_fillers: bool = False
    """Cut hesitations and repeated words, found offline."""
    filler_words: str = ""
    """Further words or phrases to cut, comma-separated."""
    export: ExportOptions | None = None
    captions: tuple[str, ...] = ()
    """Caption files to write, of "srt" and "vtt", timed to the edited media."""

    def fingerprint(self) -> str:
        """Names these options, so that a rerun with other options does the work again."""
        text = json.dumps(asdict(self), sort_keys=True)
        return hashlib.sha256(text.encode()).hexdigest()[:16]
