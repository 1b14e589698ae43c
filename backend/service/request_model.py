"""The base of every request body: JSON types taken as they are, never converted.

Left to itself the validator reads `true` as the number 1 and "3" as 3, so `min_silence_ms: true`
became one millisecond; and JSON's 1e400 arrives as infinity.
"""

from pydantic import BaseModel, ConfigDict


class RequestModel(BaseModel):
    model_config = ConfigDict(strict=True, allow_inf_nan=False)
