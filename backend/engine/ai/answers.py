"""Reading the JSON a language model was asked for out of the text it actually answered."""

import json
import re
from typing import Any

from engine.base.errors import EngineError

_FENCE = re.compile(r"```(?:json)?\s*(.*?)```", re.DOTALL | re.IGNORECASE)


class MalformedAnswer(EngineError):
    """The model answered, but not in the form it was asked for."""


def _excerpt(text: str) -> str:
    text = " ".join(text.split())
    return text if len(text) <= 200 else text[:200] + "..."


def json_object(text: str, member: str) -> list[Any]:
    """The list under `member` of the first JSON object in `text`, which models often wrap in prose or fences."""
    candidates = [match.group(1) for match in _FENCE.finditer(text)] + [text]
    decoder = json.JSONDecoder()
    for candidate in candidates:
        for start in (index for index, char in enumerate(candidate) if char == "{"):
            try:
                value, _ = decoder.raw_decode(candidate, start)
            except ValueError:
                continue
            if isinstance(value, dict) and member in value:
                if not isinstance(value[member], list):
                    raise MalformedAnswer(f'The model\'s "{member}" is not a list: {_excerpt(text)}')
                return value[member]
    raise MalformedAnswer(f'The model did not answer with a JSON object holding "{member}": {_excerpt(text)}')


def number(value: Any) -> float | None:
    """A finite number, also when the model wrote it as text; None otherwise."""
    if isinstance(value, bool):
        return None
    try:
        result = float(value)
    except (TypeError, ValueError):
        return None
    return result if result == result and abs(result) != float("inf") else None
