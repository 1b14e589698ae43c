"""Refuses every request that a web page other than the editor, or another local user, could have made.

Any page in the user's browser can send requests to 127.0.0.1. A DNS-rebound page reaches us
under a foreign Host name, a cross-site page carries its own Origin, and a page may send form or
plain-text POSTs without a preflight. Any program of any user on the machine can connect too, so
every request must also carry the access token made for this run of the service: in
a header, or, for the media element that can only be given an address, in the query. Each of
these is refused before any route runs.
"""

import hmac
import json
from urllib.parse import parse_qs

from starlette.types import ASGIApp, Receive, Scope, Send

from service.errors import error_key

JSON_TYPE = "application/json"
TOKEN_HEADER = "X-Quillcut-Token"
TOKEN_PARAMETER = "token"


def _header(scope: Scope, name: bytes) -> str | None:
    for key, value in scope["headers"]:
        if key == name:
            return value.decode("latin-1")
    return None


def _media_type(content_type: str | None) -> str:
    return (content_type or "").split(";", 1)[0].strip().lower()


def _token(scope: Scope) -> str:
    """The token the request carries: the header's, or for a GET the query's."""
    given = _header(scope, TOKEN_HEADER.lower().encode())
    if given is None and scope["method"] in ("GET", "HEAD"):
        given = next(iter(parse_qs(scope.get("query_string", b"").decode("latin-1")).get(TOKEN_PARAMETER, [])), None)
    return given or ""


def _preflight(scope: Scope) -> bool:
    """A browser's question whether a request may be sent: it never carries the token, and changes nothing."""
    return scope["method"] == "OPTIONS" and _header(scope, b"access-control-request-method") is not None


def refusal(scope: Scope, editor_origin: str, token: str) -> tuple[int, str] | None:
    """The status and reason for refusing this request, or None when it may proceed."""
    server = scope.get("server")
    own_host = f"{server[0]}:{server[1]}" if server else None
    if own_host is None or _header(scope, b"host") != own_host:
        return 403, f"Requests must be addressed to {own_host}"
    origin = _header(scope, b"origin")
    if origin is not None and origin != editor_origin:
        return 403, "Requests from this origin are not allowed"
    if not _preflight(scope) and not hmac.compare_digest(_token(scope).encode(), token.encode()):
        return 401, "Requests must carry this service's access token"
    if scope["method"] == "POST" and _media_type(_header(scope, b"content-type")) != JSON_TYPE:
        return 415, "Request bodies must be sent as application/json"
    return None


class RequestGuard:
    """ASGI middleware answering refused requests itself, in the error shape of their endpoint."""

    def __init__(self, app: ASGIApp, editor_origin: str, token: str) -> None:
        self.app = app
        self.editor_origin = editor_origin
        self.token = token

    async def __call__(self, scope: Scope, receive: Receive, send: Send) -> None:
        if scope["type"] != "http":
            await self.app(scope, receive, send)
            return
        refused = refusal(scope, self.editor_origin, self.token)
        if refused is None:
            await self.app(scope, receive, send)
            return
        status, reason = refused
        body = json.dumps({error_key(scope["path"]): reason}).encode()
        headers = [(b"content-type", JSON_TYPE.encode()), (b"content-length", str(len(body)).encode())]
        await send({"type": "http.response.start", "status": status, "headers": headers})
        await send({"type": "http.response.body", "body": body})
