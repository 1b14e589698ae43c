"""The service's HTTP application: routes and the one origin allowed to call it."""

from fastapi import FastAPI
from fastapi.middleware.cors import CORSMiddleware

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

    @app.get("/health")
    def health() -> dict[str, str]:
        return {"status": "ok"}

    return app
