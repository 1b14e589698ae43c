"""Only the editor may use the service: foreign hosts, origins and non-JSON bodies are refused."""

import json

import pytest

from service_http import call

EDITOR = "quillcut://app"


@pytest.mark.parametrize(
    ("method", "path", "host", "headers", "status", "key"),
    [
        ("GET", "/health", "evil.example:8000", {}, 403, "detail"),
        ("GET", "/health", "localhost", {}, 403, "detail"),
        ("GET", "/health", "", {}, 403, "detail"),
        ("GET", "/health", "own", {"Origin": "http://evil.example"}, 403, "detail"),
        ("GET", "/health", "own", {"Origin": "null"}, 403, "detail"),
        ("GET", "/ai/ollama-models", "own", {"Origin": "http://evil.example"}, 403, "error"),
        ("POST", "/export", "own", {"Content-Type": "application/x-www-form-urlencoded"}, 415, "detail"),
        ("POST", "/audio/detect-silence", "own", {"Content-Type": "text/plain"}, 415, "detail"),
        ("POST", "/ai/filler-removal", "own", {"Content-Type": "multipart/form-data; boundary=x"}, 415, "error"),
        ("POST", "/export", "own", {}, 415, "detail"),
    ],
)
def test_foreign_requests_are_refused_before_any_route(service_url, method, path, host, headers, status, key):
    answer = call(service_url, method, path, body=b"{}" if method == "POST" else None, headers=headers, host=host)
    assert answer.status == status
    assert list(answer.json()) == [key]
    assert "access-control-allow-origin" not in answer.headers


def test_a_request_without_host_is_never_served(service_url):
    # The HTTP layer rejects it before the guard sees it; what matters is that nothing is answered.
    answer = call(service_url, "GET", "/health", host=None)
    assert answer.status in (400, 403)


def test_the_editor_origin_may_read_answers_and_preflight(service_url):
    answer = call(service_url, "GET", "/health", headers={"Origin": EDITOR})
    assert (answer.status, answer.headers["access-control-allow-origin"]) == (200, EDITOR)
    preflight = call(service_url, "OPTIONS", "/export", headers={
        "Origin": EDITOR, "Access-Control-Request-Method": "POST", "Access-Control-Request-Headers": "content-type"})
    assert preflight.status == 200
    assert preflight.headers["access-control-allow-origin"] == EDITOR


def test_a_foreign_preflight_is_refused(service_url):
    preflight = call(service_url, "OPTIONS", "/export", headers={
        "Origin": "http://evil.example", "Access-Control-Request-Method": "POST"})
    assert preflight.status == 403


def test_json_with_a_charset_is_accepted(service_url):
    answer = call(service_url, "POST", "/audio/detect-silence", body=json.dumps({}).encode(),
                  headers={"Content-Type": "application/json; charset=utf-8"})
    assert answer.status == 422
    assert "input_path" in answer.json()["detail"]
