"""How many exports the service runs at once, and the line the others wait in, through a service
that may use one processor."""

import asyncio
import os
import threading

import pytest

from generated_media import picture_and_tone
from service.export_slots import ExportSlots, slots_for
from service_http import get, post, send_unanswered, service_process
from test_support.waiting import wait_for

GIB = 1 << 30


@pytest.mark.parametrize(
    ("cores", "memory", "slots"),
    [
        (1, 64 * GIB, 1),
        (2, GIB // 2, 1),  # one always runs, however little the machine has
        (4, 16 * GIB, 1),
        (8, 16 * GIB, 2),
        (15, 19 * GIB, 3),
        (16, 2.5 * GIB, 2),  # as many as the memory holds
        (64, 256 * GIB, 16),
    ],
)
def test_the_slots_are_what_both_processors_and_memory_hold(cores, memory, slots):
    assert slots_for(cores, int(memory)) == slots


@pytest.mark.parametrize("cancel_first", [True, False], ids=["given up, then handed over", "handed over, then given up"])
def test_a_slot_given_up_as_it_is_handed_over_goes_to_the_next_in_line(cancel_first):
    async def scenario():
        slots = ExportSlots(1)
        await slots.take(lambda place: None)
        waiting = {name: asyncio.ensure_future(slots.take(lambda place: None)) for name in ("gone", "next")}
        await asyncio.sleep(0)
        for step in ([waiting["gone"].cancel, slots.give_back] if cancel_first else [slots.give_back, waiting["gone"].cancel]):
            step()
        await asyncio.wait(waiting.values(), timeout=60)
        assert waiting["gone"].cancelled() and waiting["next"].result() is None
        # The next one holds the only slot; once it is given back, a newcomer runs at once.
        slots.give_back()
        await asyncio.wait_for(slots.take(lambda place: pytest.fail("waited for a free slot")), timeout=60)

    asyncio.run(scenario())


@pytest.fixture(scope="module")
def talk(tmp_path_factory):
    return picture_and_tone(tmp_path_factory.mktemp("talk") / "talk.mp4", 10, "320x240")


def body(source, output, format, end):
    return {"input_path": str(source), "output_path": str(output), "keep_segments": [{"start": 0, "end": end}],
            "mode": "reencode", "resolution": "4k", "format": format}


def test_exports_beyond_the_slots_wait_their_turn_in_line_at_no_progress(talk, tmp_path):
    seen = []

    def placed(place):
        def check():
            seen.append(get(url, "/export/progress").json())
            return seen[-1]["running"] and seen[-1]["place_in_line"] == place
        return check

    def slow(name):
        # A 4K render of ten seconds takes minutes on one processor: whatever comes after it waits.
        return send_unanswered(url, "/export", body(talk, tmp_path / f"{name}.webm", "webm", 10))

    answer = []
    # One processor holds one export at a time.
    with service_process({}, ["taskset", "--cpu-list", str(min(os.sched_getaffinity(0)))]) as (_, url):
        first = slow("first")
        wait_for(placed(None), what="the first export to run")
        second = slow("second")
        wait_for(placed(1), what="the second export to wait")
        last = threading.Thread(target=lambda: answer.append(post(url, "/export", body(talk, tmp_path / "last.wav", "wav", 2))))
        last.start()
        wait_for(placed(2), what="the last export to wait behind it")
        dropped = slow("dropped")
        wait_for(placed(3), what="one more export to wait")
        # A waiting export whose request is dropped leaves the line.
        dropped.close()
        wait_for(placed(2), what="the dropped export to leave the line")
        first.close()
        wait_for(placed(1), what="the second export to run and the last to be next")
        second.close()
        last.join()
        final = get(url, "/export/progress").json()
    assert answer[0].status == 200, answer[0].body
    assert [p.name for p in tmp_path.iterdir()] == ["last.wav"]
    # Nothing done while waiting, then the export's own progress.
    assert all(s["progress"] == 0 for s in seen if s["place_in_line"] is not None)
    assert final == {"running": False, "progress": 100.0, "place_in_line": None}
