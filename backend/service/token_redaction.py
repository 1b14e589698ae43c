"""The access token hidden from what the service logs: its access log records every media request's
query, and the page's media elements carry the token there.

The rule is the host's too (its log and the page's console lines): `token=VALUE` after `?`, `&` or
`;` (the end of an escaped `&amp;`) reads `token=[redacted]`; the two share their cases.
"""

import logging
import re
from pkgutil import resolve_name
from typing import Any

from service.guard import TOKEN_PARAMETER

HIDDEN = "[redacted]"
# What ends a query value in text: the next parameter, the fragment, or the end of the address.
_IN_QUERY = re.compile(rf"(?<=[?&;]){re.escape(TOKEN_PARAMETER)}=[^&#\"'<> \t\r\n]*")


def redacted(text: str) -> str:
    """The text with the value of every access token in a URL's query hidden."""
    return _IN_QUERY.sub(f"{TOKEN_PARAMETER}={HIDDEN}", text)


class RedactingFormatter(logging.Formatter):
    """Writes what another formatter writes, tracebacks included, with the tokens hidden."""

    def __init__(self, shown: logging.Formatter) -> None:
        super().__init__()
        self._shown = shown

    def format(self, record: logging.LogRecord) -> str:
        return redacted(self._shown.format(record))


def _redacting(shown: dict[str, Any]) -> RedactingFormatter:
    """The formatter a logging configuration describes (by its factory under "()"), redacted."""
    options = dict(shown)
    factory = resolve_name(options.pop("()")) if "()" in options else logging.Formatter
    return RedactingFormatter(factory(**options))


def redacted_logging(config: dict[str, Any]) -> dict[str, Any]:
    """A logging configuration whose every formatter hides the tokens in what it writes."""
    formatters = {name: {"()": _redacting, "shown": shown} for name, shown in config.get("formatters", {}).items()}
    return {**config, "formatters": formatters}
