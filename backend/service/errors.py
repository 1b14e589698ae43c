"""Every failure answered as JSON with one text: `detail` for general endpoints, `error` for the AI ones."""

import errno
import logging

from fastapi import FastAPI, Request
from fastapi.exceptions import RequestValidationError
from fastapi.responses import JSONResponse
from starlette.exceptions import HTTPException

from engine.base.errors import EngineError

log = logging.getLogger("service")


def error_key(path: str) -> str:
    """The AI tools read their failure from `error`; every other caller reads `detail`."""
    return "error" if path.startswith("/ai/") else "detail"


def error_response(path: str, status: int, reason: str) -> JSONResponse:
    return JSONResponse({error_key(path): reason}, status_code=status)


def _field(location: tuple) -> str:
    return ".".join(str(part) for part in location if part not in ("body", "query"))


def validation_reason(failure: RequestValidationError) -> str:
    """One readable line per invalid member, such as "input_path: Field required"."""
    lines = []
    for problem in failure.errors():
        field = _field(tuple(problem.get("loc", ())))
        lines.append(f"{field}: {problem['msg']}" if field else problem["msg"])
    return "; ".join(lines) or "Invalid request"


def install_error_handlers(app: FastAPI) -> None:
    @app.exception_handler(HTTPException)
    async def http_failure(request: Request, failure: HTTPException) -> JSONResponse:
        return error_response(request.url.path, failure.status_code, str(failure.detail))

    @app.exception_handler(RequestValidationError)
    async def invalid_request(request: Request, failure: RequestValidationError) -> JSONResponse:
        return error_response(request.url.path, 422, validation_reason(failure))

    @app.exception_handler(EngineError)
    async def processing_failure(request: Request, failure: EngineError) -> JSONResponse:
        return error_response(request.url.path, 422, str(failure))

    @app.exception_handler(OSError)
    async def system_failure(request: Request, failure: OSError) -> JSONResponse:
        if failure.errno in (errno.ENOSPC, errno.EDQUOT):
            # A full disk is the machine's state, not a fault of ours: said plainly, not logged as a crash.
            log.warning("Disk full in %s: %s", request.url.path, failure)
            return error_response(request.url.path, 507, f"Not enough disk space to finish: {failure.strerror}")
        return await unexpected(request, failure)

    @app.exception_handler(Exception)
    async def unexpected(request: Request, failure: Exception) -> JSONResponse:
        log.exception("Unexpected failure in %s", request.url.path)
        return error_response(request.url.path, 500, f"Internal error: {type(failure).__name__}: {failure}")
