"""GET /file streams exact byte ranges so the player can seek without the file being read whole."""

import socket
from pathlib import Path
from urllib.parse import quote, urlsplit

import pytest

from engine.media.kinds import AUDIO_EXTENSIONS, VIDEO_EXTENSIONS
from service.app import EDITOR_ORIGIN
from service.routes.files import CONTENT_TYPES
from service_http import call, get
from test_support.service_token import HEADER, TOKEN
from test_support.waiting import wait_for

CONTENT = bytes(range(256)) * 40  # 10,240 bytes, every offset distinguishable


@pytest.fixture(scope="module")
def media(tmp_path_factory):
    path = tmp_path_factory.mktemp("file") / "talk näme.mp4"
    path.write_bytes(CONTENT)
    return path


def _get_range(service_url, path, range_header):
    return call(service_url, "GET", f"/file?path={quote(str(path), safe='')}", headers={"Range": range_header})


def test_whole_file_without_range(service_url, media):
    answer = get(service_url, "/file", path=str(media))
    assert answer.status == 200
    assert answer.body == CONTENT
    assert answer.headers["accept-ranges"] == "bytes"
    assert answer.headers["content-type"] == "video/mp4"
    assert answer.headers["content-length"] == str(len(CONTENT))


@pytest.mark.parametrize(
    ("range_header", "first", "last"),
    [("bytes=0-0", 0, 0), ("bytes=100-199", 100, 199), ("bytes=10000-", 10000, 10239),
     ("bytes=-40", 10200, 10239), ("bytes=10200-99999", 10200, 10239)],
)
def test_byte_ranges_are_exact(service_url, media, range_header, first, last):
    answer = _get_range(service_url, media, range_header)
    assert answer.status == 206
    assert answer.body == CONTENT[first:last + 1]
    assert answer.headers["content-range"] == f"bytes {first}-{last}/{len(CONTENT)}"


@pytest.mark.parametrize(("gone", "status"), [(False, 200), (True, 404)])
def test_head_answers_as_get_without_the_bytes(service_url, tmp_path, gone, status):
    """The player asks with HEAD whether a project's media is still there."""
    path = tmp_path / "clip.mp4"
    if not gone:
        path.write_bytes(CONTENT)
    answer = call(service_url, "HEAD", f"/file?path={quote(str(path), safe='')}", headers={"Origin": EDITOR_ORIGIN})
    assert (answer.status, answer.body) == (status, b"")
    assert answer.headers["access-control-allow-origin"] == EDITOR_ORIGIN
    if not gone:
        assert answer.headers["content-length"] == str(len(CONTENT))


def test_the_editor_may_send_a_head_with_the_token_header(service_url):
    preflight = call(service_url, "OPTIONS", "/file?path=%2Fa.mp4", token=False, headers={
        "Origin": EDITOR_ORIGIN, "Access-Control-Request-Method": "HEAD", "Access-Control-Request-Headers": HEADER})
    assert preflight.status == 200
    assert "HEAD" in preflight.headers["access-control-allow-methods"]


def test_range_past_the_end_is_unsatisfiable(service_url, media):
    answer = _get_range(service_url, media, f"bytes={len(CONTENT)}-")
    assert answer.status == 416
    assert answer.headers["content-range"] == f"bytes */{len(CONTENT)}"


@pytest.mark.parametrize(("suffix", "content_type"), [(".mov", "video/quicktime"), (".webm", "video/webm"),
                                                      (".mp3", "audio/mpeg"), (".wav", "audio/wav"),
                                                      (".M4A", "audio/mp4")])
def test_content_types_of_video_and_audio(service_url, tmp_path, suffix, content_type):
    path = tmp_path / f"clip{suffix}"
    path.write_bytes(b"x")
    assert get(service_url, "/file", path=str(path)).headers["content-type"] == content_type


def test_every_media_ending_the_editor_opens_is_served_with_its_content_type():
    untyped = [ending for ending in (*AUDIO_EXTENSIONS, *VIDEO_EXTENSIONS) if f".{ending}" not in CONTENT_TYPES]
    assert untyped == []


@pytest.mark.parametrize(("path", "status", "words"), [
    ("relative/clip.mp4", 400, "absolute"), ("/nonexistent/clip.mp4", 404, "No such"), ("/tmp", 400, "not a regular file")])
def test_bad_paths_get_a_clear_detail(service_url, path, status, words):
    answer = get(service_url, "/file", path=path)
    assert answer.status == status
    assert words in answer.json()["detail"]


def test_missing_path_parameter(service_url):
    answer = get(service_url, "/file")
    assert answer.status == 422
    assert answer.json()["detail"] == "path: Field required"


def _holders(path):
    """Processes that have the file open."""
    found = set()
    for fd in Path("/proc").glob("[0-9]*/fd/*"):
        try:
            if fd.readlink() == path:
                found.add(fd.parts[2])
        except OSError:
            continue
    return found


def test_an_aborted_stream_releases_the_file(service_url, tmp_path):
    big = tmp_path / "long.mp4"
    with open(big, "wb") as out:
        out.truncate(512 * 1024 * 1024)
    address = urlsplit(service_url)
    with socket.create_connection((address.hostname, address.port)) as connection:
        connection.sendall(f"GET /file?path={quote(str(big), safe='')}&token={TOKEN} HTTP/1.1\r\nHost: {address.netloc}\r\n\r\n".encode())
        assert connection.recv(65536).startswith(b"HTTP/1.1 200")
        wait_for(lambda: _holders(big) or _read_on(connection), what="the service to open the file")
    wait_for(lambda: not _holders(big), what="the service to let go of the file")


def _read_on(connection):
    """The headers can leave before the body's reader has opened the file: take some body and look again."""
    connection.recv(65536)
    return False
