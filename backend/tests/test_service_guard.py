"""Only the editor may use the service: foreign hosts, origins, non-JSON bodies and requests without
this run's access token are refused, also when another local user sends them."""

import json
import subprocess
import textwrap
from urllib.parse import quote

import pytest

from service_http import call, service_process
from test_support.service_token import HEADER, TOKEN

EDITOR = "quillcut://app"


@pytest.mark.parametrize(
    ("method", "path", "host", "headers", "status", "key"),
    [
        ("GET", "/health", "evil.example:8123", {}, 403, "detail"),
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
    preflight = call(service_url, "OPTIONS", "/export", token=False, headers={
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


@pytest.fixture(scope="module")
def media(tmp_path_factory):
    path = tmp_path_factory.mktemp("guarded") / "clip.wav"
    path.write_bytes(b"RIFF")
    return path


@pytest.mark.parametrize(
    ("method", "route", "headers", "query_token", "status"),
    [
        ("GET", "/health", {}, None, 401),
        ("GET", "/file", {}, None, 401),
        ("GET", "/file", {HEADER: "wrong"}, None, 401),
        ("GET", "/file", {HEADER: TOKEN[:-1]}, None, 401),
        ("GET", "/file", {}, "wrong", 401),
        ("GET", "/file", {HEADER: TOKEN}, None, 200),
        # A media element can only be given an address: the token may come in the query.
        ("GET", "/file", {}, TOKEN, 200),
        ("POST", "/export", {"Content-Type": "application/json"}, None, 401),
        ("POST", "/ai/filler-removal", {"Content-Type": "application/json"}, None, 401),
        # Only reading requests take the token from the address.
        ("POST", "/export", {"Content-Type": "application/json"}, TOKEN, 401),
    ],
)
def test_every_request_needs_this_runs_access_token(service_url, media, method, route, headers, query_token, status):
    query = f"?path={quote(str(media), safe='')}" + (f"&token={query_token}" if query_token else "")
    answer = call(service_url, method, route + query, body=b"{}" if method == "POST" else None, headers=headers,
                  token=False)
    assert answer.status == status
    if status == 401:
        assert list(answer.json().values()) == ["Requests must carry this service's access token"]


# Run as another user: it may read whatever a local user can, and sends what it found.
SECOND_USER = textwrap.dedent("""
    import sys, urllib.request, urllib.error
    pid, url = sys.argv[1], sys.argv[2]
    found = []
    for name in ("environ", "cmdline"):
        try:
            found.append(open(f"/proc/{pid}/" + name, "rb").read())
        except OSError:
            pass
    token = sys.argv[3]
    print("token seen" if any(token.encode() in text for text in found) else "token hidden")
    for query in ("", "&token=" + token[:8]):
        try:
            urllib.request.urlopen(url + query, timeout=10)
            print(200)
        except urllib.error.HTTPError as refusal:
            print(refusal.code)
""")


def test_another_local_user_can_neither_find_the_token_nor_read_files(media, tmp_path):
    media.chmod(0o644)
    with service_process({}) as (process, url):
        address = f"{url}/file?path={quote(str(media), safe='')}"
        other = subprocess.run(
            ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c", SECOND_USER,
             str(process.pid), address, TOKEN],
            capture_output=True, text=True, cwd="/", check=False)
    if other.returncode != 0 and "setpriv" in other.stderr:
        pytest.skip(f"cannot run as another user: {other.stderr.strip()}")
    assert other.stdout.split() == ["token", "hidden", "401", "401"], other.stderr
