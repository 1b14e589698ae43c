"""Jobs run on threads, each overlapping the next only where it leaves the cores idle, and their results
taken in the order the jobs came."""

import queue
import threading
from collections import deque
from collections.abc import Callable, Iterable, Iterator
from concurrent.futures import Future, ThreadPoolExecutor
from typing import TypeVar

Result = TypeVar("Result")
Job = Callable[[Callable[[], None]], Result]
"""A job, given the function it calls once what is left of it needs few cores."""


def in_order(jobs: Iterable[Job]) -> Iterator[Result]:
    """Each job's result in turn, as soon as it and the jobs before it have ended.

    The next job is taken from `jobs` once the last one started has stepped aside (or ended) and the one
    before it has ended, so at most two run at once and no more than that are held. A job that fails
    fails the iteration at its turn; when the iteration stops early, the jobs running are waited for.
    """
    pool = ThreadPoolExecutor(2)
    changes: queue.SimpleQueue[None] = queue.SimpleQueue()
    running: deque[Future] = deque()

    def started(job: Job, aside: threading.Event) -> Future:
        def step_aside() -> None:
            aside.set()
            changes.put(None)

        future = pool.submit(job, step_aside)
        # Told once the future is done, so that the wait below sees it so.
        future.add_done_callback(lambda _: step_aside())
        return future

    try:
        for job in jobs:
            aside = threading.Event()
            running.append(started(job, aside))
            while True:
                while running and running[0].done():
                    yield running.popleft().result()
                if aside.is_set() and len(running) <= 1:
                    break
                changes.get()
        while running:
            yield running.popleft().result()
    finally:
        pool.shutdown(cancel_futures=True)
