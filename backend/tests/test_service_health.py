import urllib.request

import pytest


def _get(url: str, origin: str | None = None):
    request = urllib.request.Request(url, headers={"Origin": origin} if origin else {})
    with urllib.request.urlopen(request, timeout=5) as response:
        return response.status, dict(response.headers), response.read()


def test_health_answers_ok(service_url):
    status, _, body = _get(f"{service_url}/health")
    assert status == 200
    assert body == b'{"status":"ok"}'


@pytest.mark.parametrize(
    ("origin", "allowed"),
    [("quillcut://app", "quillcut://app"), ("http://evil.example", None), (None, None)],
)
def test_only_the_editor_origin_may_read_answers(service_url, origin, allowed):
    _, headers, _ = _get(f"{service_url}/health", origin)
    assert headers.get("access-control-allow-origin") == allowed
