"""The base of every request body: JSON types taken as they are, never converted.

Left to itself the validator reads `true` as the number 1 and "3" as 3, so `min_silence_ms: true`
became one millisecond; and JSON's 1e400 arrives as infinity.
"""

from pydantic import BaseModel, ConfigDict

from engine.edit.zone_kinds import bounds_of


class RequestModel(BaseModel):
    model_config = ConfigDict(strict=True, allow_inf_nan=False)


def zone_value_limits(kind: str) -> dict[str, float]:
    """The limits of the number a zone of that kind carries, as a request member's Field arguments."""
    bounds = bounds_of(kind)
    return {"ge": bounds.minimum, "le": bounds.maximum}
