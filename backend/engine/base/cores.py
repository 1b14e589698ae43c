"""The cores of a process shared out among work on many threads: each piece of work holds the cores its
threads keep busy while it runs and waits while they are held, so that all the work at once never runs
more threads than there are cores. Of the work waiting, that of the lowest rank goes first, and of one
rank the earliest."""

import heapq
import itertools
import threading
from collections.abc import Iterator
from contextlib import contextmanager


class Cores:
    def __init__(self, count: int):
        self.count = max(1, count)
        self._free = self.count
        self._waiting: list[tuple[int, int]] = []
        self._order = itertools.count()
        self._changed = threading.Condition()

    @contextmanager
    def held(self, count: int, rank: int = 0) -> Iterator[None]:
        """Holds `count` cores (all of them, if there are fewer) for the block."""
        count = min(max(1, count), self.count)
        ticket = (rank, next(self._order))
        with self._changed:
            heapq.heappush(self._waiting, ticket)
            self._changed.wait_for(lambda: self._waiting[0] == ticket and self._free >= count)
            heapq.heappop(self._waiting)
            self._free -= count
            # The next in line may fit in what is left.
            self._changed.notify_all()
        try:
            yield
        finally:
            with self._changed:
                self._free += count
                self._changed.notify_all()
