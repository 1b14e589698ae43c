"""Stopping the service: a stopped, killed or abandoned export leaves no ffmpeg running and no
half-written file behind; a stop finishes by itself however many signals ask for it, and within its
bound when a request will not end."""

import signal
import tempfile
import threading
from collections.abc import Callable, Iterator
from contextlib import contextmanager
from pathlib import Path
from subprocess import Popen
from urllib.parse import urlsplit

import pytest

from generated_media import picture_and_tone
from service.address import listening_socket
from service.stopping import STOPPING
from service_http import get, read_answer, send_unanswered
from test_support.loopback_server import LoopbackServer
from test_support.processes import written
from test_support.services import running as started
from test_support.waiting import wait_for

# What Python writes above each thread's stack when it tells where the threads are.
STACKS = "(most recent call first)"


@pytest.fixture(scope="module")
def long_media(tmp_path_factory):
    """A minute of picture and sound: its 4K export takes far longer than any of these tests wait."""
    return picture_and_tone(tmp_path_factory.mktemp("long") / "long.mp4", 60, "320x240")


@contextmanager
def service(cache: Path) -> Iterator[tuple[Popen, str, Callable[[], str]]]:
    """A service process of its own, with its cache (and so its notes of unfinished outputs) in `cache`
    and its work folders in `cache`/tmp; yields the process, its address and a reader of its log."""
    (cache / "tmp").mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryFile() as log, started({"XDG_CACHE_HOME": str(cache), "TMPDIR": str(cache / "tmp")}, log) as (
            process, url):
        yield process, url, lambda: written(log)


def children(pid: int, name: str) -> set[int]:
    """The processes called `name` whose parent is `pid`."""
    found = set()
    for stat in Path("/proc").glob("[0-9]*/stat"):
        try:
            text = stat.read_text()
        except OSError:
            continue
        comm, rest = text[text.index("(") + 1:text.rindex(")")], text[text.rindex(")") + 2:].split()
        if comm == name and int(rest[1]) == pid and rest[0] != "Z":
            found.add(int(stat.parent.name))
    return found


def running(pid: int) -> bool:
    try:
        state = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
    except OSError:
        return False
    return state != "Z"


def export_body(source: Path, output: Path, **options) -> dict:
    return {"input_path": str(source), "output_path": str(output), "keep_segments": [{"start": 0, "end": 60}],
            "mode": "reencode", "resolution": "4k", "format": "mp4", **options}


def rendering(process) -> set[int]:
    found: set[int] = set()
    wait_for(lambda: found.update(children(process.pid, "ffmpeg")) or found, what="the export's ffmpeg to start")
    return found


def test_sigterm_stops_a_running_export_at_once_says_why_and_removes_its_files(long_media, tmp_path):
    out = tmp_path / "out"
    out.mkdir()
    with service(tmp_path / "cache") as (process, url, _):
        connection = send_unanswered(url, "/export", export_body(long_media, out / "talk.mp4"))
        encoders = rendering(process)
        process.send_signal(signal.SIGTERM)
        stopped = read_answer(connection)
        wait_for(lambda: process.poll() is not None, timeout=120, what="the service to stop")
        connection.close()
    assert stopped == (422, {"detail": STOPPING})
    # The 4K render takes minutes: had the stop waited for it, its output would be there.
    assert not any(running(pid) for pid in encoders)
    assert list(out.iterdir()) == []


def test_a_killed_service_takes_its_ffmpeg_along_and_the_next_start_removes_the_partial_output(long_media, tmp_path):
    out = tmp_path / "out"
    out.mkdir()
    with service(tmp_path / "cache") as (process, url, _):
        connection = send_unanswered(url, "/export", export_body(long_media, out / "talk.mp4"))
        encoders = rendering(process)
        wait_for(lambda: any(out.iterdir()), what="the partial output to be started")
        process.kill()
        process.wait()
        connection.close()
    wait_for(lambda: not any(running(pid) for pid in encoders), what="ffmpeg to end with the service")
    assert [p.name.startswith(".talk.") for p in out.iterdir()] == [True]
    assert [p.name.startswith("quillcut-export-") for p in (tmp_path / "cache" / "tmp").iterdir()] == [True]
    with service(tmp_path / "cache"):
        assert list(out.iterdir()) == []
        assert list((tmp_path / "cache" / "tmp").iterdir()) == []


def test_a_dropped_export_is_stopped_while_ffmpeg_still_reads_its_graph(long_media, tmp_path):
    # Twenty thousand tiny pieces: the export's ffmpeg may be long at its graphs before its first progress line.
    pieces = [{"start": i * 0.003, "end": i * 0.003 + 0.002} for i in range(20000)]
    with service(tmp_path / "cache") as (process, url, _):
        connection = send_unanswered(url, "/export", export_body(long_media, tmp_path / "pieces.mp4", keep_segments=pieces))
        encoders = rendering(process)
        connection.close()
        wait_for(lambda: not any(running(pid) for pid in encoders), timeout=120, what="ffmpeg to stop")
        wait_for(lambda: not get(url, "/export/progress").json()["running"], what="the export to end")
    # The 4K render takes minutes, and an export left to go on ends only once its output is written.
    assert list(tmp_path.glob("*.mp4")) == []


def port_is_free(url: str) -> bool:
    try:
        listening_socket(urlsplit(url).port).close()
        return True
    except OSError:
        return False


def test_a_burst_of_stop_signals_during_an_export_is_one_stop_that_finishes_by_itself(long_media, tmp_path):
    # Signals that came while the handler of the one before was ending the exports once hung the
    # service for good: it waited in the handler for a lock its own thread held.
    with service(tmp_path / "cache") as (process, url, log):
        connection = send_unanswered(url, "/export", export_body(long_media, tmp_path / "talk.mp4"))
        rendering(process)
        for _ in range(300):
            process.send_signal(signal.SIGTERM)
        wait_for(lambda: process.poll() is not None, what="the service to stop")
        connection.close()
        assert port_is_free(url)
        assert STACKS not in log(), "the service stopped by itself, not at its bound"


@pytest.fixture
def silent_provider():
    """A model provider that takes requests and answers none while the test runs; gives it and the
    event set once it has a request."""
    asked, released = threading.Event(), threading.Event()

    def never_answer(method, path, headers, body):
        asked.set()
        released.wait()
        return 503, {"error": "stopped"}

    provider = LoopbackServer(never_answer)
    yield provider, asked
    released.set()
    provider.close()


# Ctrl+C leaves the interpreter waiting for the thread that waits on the provider; SIGTERM does not.
@pytest.mark.parametrize(("stop", "at_the_bound"), [(signal.SIGINT, True), (signal.SIGTERM, False)])
def test_a_stop_ends_within_its_bound_while_a_request_waits_on_a_provider(silent_provider, tmp_path, stop, at_the_bound):
    provider, asked = silent_provider
    words = [{"index": 0, "word": "so"}, {"index": 1, "word": "well"}]
    with service(tmp_path / "cache") as (process, url, log):
        connection = send_unanswered(url, "/ai/filler-removal",
                                     {"provider": "ollama", "model": "m", "base_url": provider.url, "words": words})
        wait_for(asked.is_set, what="the service to ask the provider")
        process.send_signal(stop)
        wait_for(lambda: process.poll() is not None, what=lambda: f"the service to stop; it logged:\n{log()}")
        connection.close()
        assert port_is_free(url)
        # At the bound, the log tells where each thread was: this one waited on the provider.
        assert (STACKS in log(), "in _exchange" in log()) == (at_the_bound, at_the_bound)


def test_sigusr1_writes_where_each_thread_is_and_the_service_goes_on(tmp_path):
    with service(tmp_path / "cache") as (process, url, log):
        process.send_signal(signal.SIGUSR1)
        wait_for(lambda: STACKS in log() and "in _end_the_work" in log(), what="the threads' stacks in the log")
        assert get(url, "/health").status == 200
