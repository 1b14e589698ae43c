"""The tracks of one recording, a voice on each, and the mix made of them that the editor opens.

A mix lives in the user's cache with the list of tracks it was made of beside it, so that whatever
reads the mix (the transcription, the speaker pass, an export of each voice) finds its tracks.
"""

import json
from dataclasses import asdict, dataclass
from pathlib import Path

from engine.media.cache import cache_root
from engine.media.outputs import write_text_atomically


def mixes_folder() -> Path:
    """Where the mixes are, found afresh as the cache's place follows the environment."""
    return cache_root() / "mixes"


@dataclass(frozen=True)
class Track:
    path: Path
    offset: float = 0.0
    """Seconds after the mix's start at which the track's own start plays; negative drops its beginning."""
    gain_db: float = 0.0
    muted: bool = False
    channel: int | None = None
    """The channel that holds this voice in a file with one voice per channel; None mixes them all."""
    speaker: str = ""
    """Whose voice the track holds: the speaker its words are given."""


def voice_filter(track: Track) -> str:
    """The filter that takes a track's voice out of its file as mono: its channel, or all of them mixed."""
    return f"pan=mono|c0=c{track.channel}" if track.channel is not None else "aformat=channel_layouts=mono"


def _manifest_path(mix: Path) -> Path:
    return mix.with_suffix(".tracks.json")


def write_manifest(mix: Path, tracks: list[Track] | tuple[Track, ...]) -> None:
    records = [{**asdict(t), "path": str(t.path.absolute())} for t in tracks]
    write_text_atomically(_manifest_path(mix), json.dumps(records, indent=1))


def tracks_of(media: Path) -> list[Track] | None:
    """The tracks a mix in the cache was made of; None for any other media."""
    manifest = _manifest_path(media)
    if media.parent != mixes_folder() or not manifest.is_file():
        return None
    return [Track(**{**record, "path": Path(record["path"])}) for record in json.loads(manifest.read_text(encoding="utf-8"))]
