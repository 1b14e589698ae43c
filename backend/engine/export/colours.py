"""Colours as users write them: "#rrggbb", or the short "#rgb"."""

import re

from engine.base.errors import EngineError


def parse_hex_colour(text: str, name: str) -> tuple[int, int, int]:
    """Red, green and blue of a "#rrggbb" or "#rgb" text; `name` says which setting was wrong."""
    match = re.fullmatch(r"#([0-9a-fA-F]{6}|[0-9a-fA-F]{3})", text.strip()) if isinstance(text, str) else None
    if not match:
        raise EngineError(f"{name} must look like #rrggbb, got {text!r}")
    digits = match.group(1)
    if len(digits) == 3:
        digits = "".join(digit * 2 for digit in digits)
    return int(digits[0:2], 16), int(digits[2:4], 16), int(digits[4:6], 16)
