"""The cores shared out among work on many threads, and how the recogniser shares them: never more held
at once than there are, the earliest rank first."""

import threading
from concurrent.futures import ThreadPoolExecutor

import pytest

from engine.base.cores import Cores
from engine.speech.recognition import sharing_for
from test_support.waiting import wait_for


def test_work_on_many_threads_never_holds_more_cores_than_there_are():
    cores = Cores(3)
    lock = threading.Lock()
    held, most = 0, 0

    def work(n: int) -> None:
        nonlocal held, most
        # Asking for more than all of them takes all of them, and does not wait for ever.
        with cores.held(1 + n % 4, rank=n % 3):
            with lock:
                held += min(1 + n % 4, 3)
                most = max(most, held)
            # Long enough for the other threads to come asking meanwhile.
            sum(range(20000))
            with lock:
                held -= min(1 + n % 4, 3)

    with ThreadPoolExecutor(8) as pool:
        list(pool.map(work, range(200)))
    assert 0 < most <= 3 and held == 0


def test_of_the_work_waiting_the_lowest_rank_goes_first_and_the_earliest_of_a_rank():
    cores = Cores(2)
    order = []
    everything = cores.held(2)
    everything.__enter__()

    def work(name: str, rank: int) -> threading.Thread:
        def run() -> None:
            with cores.held(2, rank):
                order.append(name)
        thread = threading.Thread(target=run)
        thread.start()
        return thread

    threads = []
    for name, rank in (("later batch", 1), ("earlier batch", 0), ("later batch again", 1)):
        threads.append(work(name, rank))
        wait_for(lambda: len(cores._waiting) == len(threads), what="the work to wait")
    everything.__exit__(None, None, None)
    for thread in threads:
        thread.join()
    assert order == ["earlier batch", "later batch", "later batch again"]


@pytest.mark.parametrize("cores", [1, 2, 3, 4, 8, 15, 16, 64])
@pytest.mark.parametrize("room", [1, 3, 100])
def test_the_recogniser_s_passes_run_no_more_threads_than_there_are_cores(cores, room):
    sharing = sharing_for(cores, room)
    assert sharing.workers * sharing.threads <= cores and sharing.cores == cores
    assert 1 <= sharing.workers <= sharing.pieces <= max(1, room)
