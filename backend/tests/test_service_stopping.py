"""A stopped, killed or abandoned export leaves no ffmpeg running and no half-written file behind."""

import signal
from pathlib import Path

import pytest

from generated_media import tone_card
from service.app import STOPPING
from service_http import get, read_answer, send_unanswered, service_process
from test_support.waiting import wait_for


@pytest.fixture(scope="module")
def long_media(tmp_path_factory):
    """A minute of picture and sound: its 4K export takes far longer than any of these tests wait."""
    return tone_card(tmp_path_factory.mktemp("long") / "long.mp4", 60)


def service(cache: Path):
    """A service process of its own, with its cache (and so its notes of unfinished outputs) in `cache`
    and its work folders in `cache`/tmp."""
    (cache / "tmp").mkdir(parents=True, exist_ok=True)
    return service_process({"XDG_CACHE_HOME": str(cache), "TMPDIR": str(cache / "tmp")})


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
    with service(tmp_path / "cache") as (process, url):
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
    with service(tmp_path / "cache") as (process, url):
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
    with service(tmp_path / "cache") as (process, url):
        connection = send_unanswered(url, "/export", export_body(long_media, tmp_path / "pieces.mp4", keep_segments=pieces))
        encoders = rendering(process)
        connection.close()
        wait_for(lambda: not any(running(pid) for pid in encoders), timeout=120, what="ffmpeg to stop")
        wait_for(lambda: not get(url, "/export/progress").json()["running"], what="the export to end")
    # The 4K render takes minutes, and an export left to go on ends only once its output is written.
    assert list(tmp_path.glob("*.mp4")) == []
