"""The access token of the services the tests start, in the environment every started service and
app inherits, and sent with every request the tests make themselves.

It is the same for every test run unless the environment gives one: end-to-end runs of several
checkouts share the one service at the editor's port, and a token of each run's own would make
each refuse the others. A real run of the program makes a random token at each start.
"""

import os

VARIABLE = "QUILLCUT_SERVICE_TOKEN"
HEADER = "X-Quillcut-Token"

TOKEN = os.environ.setdefault(VARIABLE, "quillcut-tests-only")


def token_header() -> dict[str, str]:
    return {HEADER: TOKEN}
