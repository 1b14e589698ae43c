"""The service's HTTP application: routes, error shapes, and the one origin allowed to call it."""

import logging
from collections.abc import AsyncIterator
from contextlib import asynccontextmanager
from typing import Literal

from fastapi import FastAPI
from fastapi.middleware.cors import CORSMiddleware

from engine.media.ffmpeg import stop_everything
from engine.media.outputs import remove_unfinished_outputs
from service.answer_model import AnswerModel
from service.dependencies import ServiceState
from service.errors import install_error_handlers
from service.guard import TOKEN_HEADER, RequestGuard
from service.routes import ai, audio, export, files, language_models, transcription
from service.schema_enums import publishing_enums
from service.stopping import STOPPING

# The editor's documents are served under this origin; no other page may read the service's answers.
EDITOR_ORIGIN = "quillcut://app"


log = logging.getLogger("service")


class Health(AnswerModel):
    status: Literal["ok"]


def _clear_unfinished_outputs() -> None:
    for removed in remove_unfinished_outputs():
        log.info("Removed the unfinished output %s", removed)


@asynccontextmanager
async def _lifetime(app: FastAPI) -> AsyncIterator[None]:
    # Outputs a killed service left half-written are removed at the next start; a stopping one
    # ends its ffmpeg first, then removes its own.
    _clear_unfinished_outputs()
    yield
    stop_everything(STOPPING)
    # A job's process would otherwise outlive the service and hold the processor for nobody.
    app.state.service.transcription_jobs.cancel_all()
    app.state.service.model_jobs.cancel_all()
    _clear_unfinished_outputs()


def create_app(token: str, state: ServiceState | None = None) -> FastAPI:
    """The service, answering only requests that carry `token`; its routes share `state`, a fresh one
    unless given."""
    app = FastAPI(title="Quillcut processing service", docs_url=None, redoc_url=None, openapi_url=None,
                  lifespan=_lifetime)
    app.state.service = state or ServiceState()
    app.add_middleware(
        CORSMiddleware,
        allow_origins=[EDITOR_ORIGIN],
        allow_methods=["GET", "HEAD", "POST"],
        allow_headers=["Content-Type", "Range", TOKEN_HEADER],
        expose_headers=["Content-Range", "Accept-Ranges", "Content-Length"],
    )
    # Added last, so it runs first: a refused request never reaches CORS or a route.
    app.add_middleware(RequestGuard, editor_origin=EDITOR_ORIGIN, token=token)
    install_error_handlers(app)

    @app.get("/health")
    def health() -> Health:
        return Health(status="ok")

    for router in (files.router, audio.router, ai.router, language_models.router, transcription.router, export.router):
        app.include_router(router)
    app.openapi = publishing_enums(app.openapi)
    return app
