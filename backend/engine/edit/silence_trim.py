"""Silence trim passes: detected pauses turned into cuts the way the editor's silence panel makes them.

Each pause shrinks by the buffers (the one before keeps some of the pause after the speech before
it, the one after some before the speech that follows; negative buffers cut into the speech), is
bounded by the media, and is dropped when less than the editor's shortest zone is left of it.
"""

from collections.abc import Iterable
from dataclasses import dataclass

from engine.audio.silence import Pause
from engine.edit.spans import Span

# The editor's shortest zone; a tolerance keeps 0.01 s from being lost to rounding.
MIN_CUT_SECONDS = 0.01
_TOLERANCE = 1e-9


@dataclass(frozen=True)
class TrimSettings:
    """The silence panel's four inputs, with its initial values."""

    min_silence_ms: float = 500
    """Shortest silence that counts as a pause."""
    silence_db: float = -35
    """Level below which audio counts as silence, in dB below full scale."""
    pre_buffer_ms: float = 80
    """Kept from the start of each pause (negative: cut that much of the speech before it)."""
    post_buffer_ms: float = 120
    """Kept from the end of each pause (negative: cut that much of the speech after it)."""

    def as_record(self) -> dict[str, float]:
        """The settings as a project file keeps them with their trim group."""
        return {"minSilenceMs": self.min_silence_ms, "silenceDb": self.silence_db,
                "preBufferMs": self.pre_buffer_ms, "postBufferMs": self.post_buffer_ms}


def trim_cuts(pauses: Iterable[Pause], settings: TrimSettings, duration: float) -> list[Span]:
    """One cut per pause that survives the buffers, in the pauses' order; `duration` ≤ 0 means unknown."""
    limit = duration if duration > 0 else float("inf")
    cuts = []
    for pause in pauses:
        start = max(0.0, pause.start + settings.pre_buffer_ms / 1000)
        end = min(limit, pause.end - settings.post_buffer_ms / 1000)
        if end - start >= MIN_CUT_SECONDS - _TOLERANCE:
            cuts.append(Span(start, end))
    return cuts
