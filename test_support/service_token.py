"""The access token of the services the tests start, in the environment every started service and
app inherits, and sent with every request the tests make themselves. A real run of the program
makes a random token at each start."""

import os

from service.address import TOKEN_VARIABLE
from service.guard import TOKEN_HEADER as HEADER

TOKEN = os.environ.setdefault(TOKEN_VARIABLE, "quillcut-tests-only")


def token_header() -> dict[str, str]:
    return {HEADER: TOKEN}
