"""The routes work on the state their application was given, so a test can hand them its own."""

from pathlib import Path

import pytest

from service.app import create_app
from service.dependencies import ServiceState
from service.progress import ExportProgress
from service_http import get, post, serving
from test_support.service_token import TOKEN


class HeardWords:
    """Answers one word spanning whatever it is asked for, and notes what it was asked."""

    def __init__(self) -> None:
        self.asked: list[tuple[Path, float, float]] = []

    def words(self, media: Path, start: float, end: float) -> list[dict]:
        self.asked.append((media, start, end))
        return [{"word": "hello", "start": start, "end": end, "confidence": 0.9}]


@pytest.fixture
def media(tmp_path) -> Path:
    path = tmp_path / "talk.wav"
    path.write_bytes(b"RIFF")
    return path


@pytest.mark.parametrize(("body", "status", "asked"), [
    ({"start": 1.5, "end": 3}, 200, [(1.5, 3.0)]),
    ({"start": 3, "end": 1.5}, 422, []),
    ({"start": 1.5, "end": 3, "file_path": "/nowhere/talk.wav"}, 404, []),
])
def test_a_stretch_is_transcribed_by_the_applications_transcriber_once_the_request_holds(media, body, status, asked):
    heard = HeardWords()
    with serving(create_app(TOKEN, ServiceState(segment_transcriber=heard))) as url:
        answer = post(url, "/transcribe/segment", {"file_path": str(media), **body})
    assert answer.status == status, answer.body
    assert [(start, end) for _, start, end in heard.asked] == asked
    if asked:
        assert heard.asked[0][0] == media
        assert answer.json() == {"words": [{"word": "hello", "start": 1.5, "end": 3.0, "confidence": 0.9}]}


def test_each_application_reports_its_own_exports():
    busy = ExportProgress()
    busy.update(busy.start(), 0.425)
    with serving(create_app(TOKEN, ServiceState(export_progress=busy))) as first, serving(create_app(TOKEN)) as second:
        assert get(first, "/export/progress").json() == {"running": True, "progress": 42.5, "place_in_line": None}
        assert get(second, "/export/progress").json() == {"running": False, "progress": 0.0, "place_in_line": None}
