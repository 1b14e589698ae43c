"""The access token of the services the tests start: one per test run, in the environment every
started service and app inherits, and sent with every request the tests make themselves."""

import os
import secrets

VARIABLE = "QUILLCUT_SERVICE_TOKEN"
HEADER = "X-Quillcut-Token"

TOKEN = os.environ.setdefault(VARIABLE, secrets.token_urlsafe(24))


def token_header() -> dict[str, str]:
    return {HEADER: TOKEN}
