"""Reading the JSON a language model was asked for out of the text it actually answered."""

import json
import re
from collections.abc import Callable
from typing import Any, Protocol, TypeVar

from engine.base.errors import EngineError

T = TypeVar("T")
_FENCE = re.compile(r"```(?:json)?\s*(.*?)```", re.DOTALL | re.IGNORECASE)


class MalformedAnswer(EngineError):
    """The model answered, but not in the form it was asked for."""


def _excerpt(text: str) -> str:
    text = " ".join(text.split())
    return text if len(text) <= 200 else text[:200] + "..."


def object_with(text: str, member: str) -> dict[str, Any]:
    """The first JSON object in `text` that has `member`; models often wrap it in prose or fences."""
    candidates = [match.group(1) for match in _FENCE.finditer(text)] + [text]
    decoder = json.JSONDecoder()
    for candidate in candidates:
        for start in (index for index, char in enumerate(candidate) if char == "{"):
            try:
                value, _ = decoder.raw_decode(candidate, start)
            except ValueError:
                continue
            if isinstance(value, dict) and member in value:
                return value
    raise MalformedAnswer(f'The model did not answer with a JSON object holding "{member}": {_excerpt(text)}')


def json_object(text: str, member: str) -> list[Any]:
    """The list under `member` of the first JSON object in `text` that has it."""
    value = object_with(text, member)[member]
    if not isinstance(value, list):
        raise MalformedAnswer(f'The model\'s "{member}" is not a list: {_excerpt(text)}')
    return value


def number(value: Any) -> float | None:
    """A finite number, also when the model wrote it as text; None otherwise."""
    if isinstance(value, bool):
        return None
    try:
        result = float(value)
    except (TypeError, ValueError):
        return None
    return result if result == result and abs(result) != float("inf") else None


class Ask(Protocol):
    """A language model asked one question: its answer's text, which begins with `answer_start` when
    the provider lets the answer be started for it."""

    def __call__(self, system_prompt: str, prompt: str, answer_start: str = "") -> str: ...


def read_asked(ask: Ask, system_prompt: str, prompt: str, read: Callable[[str], T], answer_start: str = "") -> T:
    """The answer to a question read by `read`; an answer `read` finds malformed is asked for once more,
    with the reason, and a second such answer is reported as a sentence that says what to do."""
    try:
        return read(ask(system_prompt, prompt, answer_start))
    except MalformedAnswer as first:
        again = f"{prompt}\n\nYour last answer could not be used: {first}. Answer again, with only the JSON object asked for."
        try:
            return read(ask(system_prompt, again, answer_start))
        except MalformedAnswer as second:
            raise MalformedAnswer(
                f"The AI model answered twice in a form that could not be used ({second}). Choose Retry to ask again; "
                "if it keeps failing, choose a larger model or another AI provider in Settings."
            ) from None
