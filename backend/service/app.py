"""The service's HTTP application: routes, error shapes, and the one origin allowed to call it."""

from fastapi import FastAPI
from fastapi.middleware.cors import CORSMiddleware

from service.errors import install_error_handlers
from service.guard import RequestGuard
from service.routes import ai, audio, export, files, transcription

# The editor's documents are served under this origin; no other page may read the service's answers.
EDITOR_ORIGIN = "quillcut://app"


def create_app() -> FastAPI:
    app = FastAPI(title="Quillcut processing service", docs_url=None, redoc_url=None, openapi_url=None)
    app.add_middleware(
        CORSMiddleware,
        allow_origins=[EDITOR_ORIGIN],
        allow_methods=["GET", "POST"],
        allow_headers=["Content-Type", "Range"],
        expose_headers=["Content-Range", "Accept-Ranges", "Content-Length"],
    )
    # Added last, so it runs first: a refused request never reaches CORS or a route.
    app.add_middleware(RequestGuard, editor_origin=EDITOR_ORIGIN)
    install_error_handlers(app)

    @app.get("/health")
    def health() -> dict[str, str]:
        return {"status": "ok"}

    for router in (files.router, audio.router, ai.router, transcription.router, export.router):
        app.include_router(router)
    return app
