"""The service's log never shows the access token that the media's addresses carry in their query."""

import json
from pathlib import Path
from urllib.parse import quote

import pytest

from service.token_redaction import redacted
from service_http import call, running_service
from test_support.service_token import TOKEN

# Shared with the host's redaction, so both hide the same text.
CASES = json.loads((Path(__file__).parents[2] / "test_support" / "token_redaction_cases.json").read_text())


@pytest.mark.parametrize(("text", "shown"), CASES)
def test_the_token_of_every_query_is_hidden_and_nothing_else(text, shown):
    assert redacted(text) == shown


def test_the_service_log_records_media_requests_without_their_token(tmp_path):
    media = tmp_path / "clip.mp4"
    media.write_bytes(b"x")
    with running_service({}) as (url, log):
        # The player's own request, and one with a token of another run, which is refused.
        for token in (TOKEN, "token-of-another-run"):
            call(url, "GET", f"/file?path={quote(str(media), safe='')}&token={token}", token=False)
    written = log[0].decode()
    assert written.count("GET /file?path=") == 2
    assert TOKEN not in written and "token-of-another-run" not in written
