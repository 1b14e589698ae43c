"""The kinds of zone an edit marks on the source: one row each, read by the service, the editor and the export.

A cut leaves its span out of the output, a mute silences it, a gain raises or lowers its level and
a speed plays it faster or slower. The service builds its request models' limits from these rows
and publishes them in its schema, where the editor reads its table of zone kinds, names and
limits alike, so a kind added here is one the editor must give a row.
"""

from dataclasses import dataclass
from enum import Enum
from typing import Any

from engine.edit.spans import Span


@dataclass(frozen=True)
class Bounds:
    """The least and greatest number a zone may carry, both allowed."""

    minimum: float
    maximum: float


class Effect(Enum):
    LEAVES_OUT = "leaves out"
    SILENCES = "silences"
    SETS_LEVEL = "sets the level"
    """Raises or lowers the level by the zone's number, in dB."""
    RETIMES = "retimes"
    """Plays the span at the zone's number times its speed."""


@dataclass(frozen=True)
class ZoneKind:
    name: str
    effect: Effect
    requested_in: str | None = None
    """The export request's list of these zones; cuts are sent as the segments kept instead."""
    job_field: str | None = None
    """The export job's tuple of these zones; cuts reach it as the kept spans."""
    value: str | None = None
    """The member holding the number a zone carries; None for kinds that carry none."""
    bounds: Bounds | None = None


ZONE_KIND_TABLE = (
    ZoneKind("cut", Effect.LEAVES_OUT),
    ZoneKind("mute", Effect.SILENCES, "mute_ranges", "mutes"),
    ZoneKind("gain", Effect.SETS_LEVEL, "gain_ranges", "gains", "gain_db", Bounds(-60, 40)),
    # Nothing but the editor makes speed zones, and it has always kept them to this range.
    ZoneKind("speed", Effect.RETIMES, "speed_ranges", "speeds", "speed", Bounds(0.25, 4)),
)
ZONE_KINDS = tuple(kind.name for kind in ZONE_KIND_TABLE)
VOLUME_KINDS = tuple(kind for kind in ZONE_KIND_TABLE if kind.effect in (Effect.SILENCES, Effect.SETS_LEVEL))
"""The kinds that change the sound's level where they fall, without moving it in time."""

_BY_NAME = {kind.name: kind for kind in ZONE_KIND_TABLE}


def zone_kind(name: str) -> ZoneKind:
    return _BY_NAME[name]


def bounds_of(name: str) -> Bounds:
    bounds = zone_kind(name).bounds
    assert bounds is not None, f"{name} zones carry no number"
    return bounds


def volume_zones(job: Any) -> list[tuple[ZoneKind, Span, float | None]]:
    """Every zone of a job that changes the level, by kind in table order, with its span and its
    number (None for a mute)."""
    return [(kind, *((zone, None) if kind.value is None else zone))
            for kind in VOLUME_KINDS for zone in getattr(job, kind.job_field)]
