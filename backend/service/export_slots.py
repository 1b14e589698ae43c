"""How many exports run at once, and the line the others wait in.

An export's ffmpeg takes up to about 850 MiB (a 1080p encode and its filter graphs) and keeps a few
processors busy; more exports at once than the machine holds would only make every one of them
slower, or have the system kill them for memory. The number of slots is decided once, when the
service starts, from the processors it may use and the memory then available; exports beyond it
wait their turn in the order they came.
"""

import asyncio
import os
from collections.abc import Callable
from pathlib import Path

# What one export takes at the most, with some room: a bound, not an estimate.
MEMORY_PER_EXPORT = 1 << 30
# An export's encoder keeps about this many processors busy.
CORES_PER_EXPORT = 4


def slots_for(cores: int, available_memory: int) -> int:
    """How many exports may run at once with `cores` processors and `available_memory` bytes free;
    never fewer than one, which runs however little the machine has."""
    return max(1, min(cores // CORES_PER_EXPORT, available_memory // MEMORY_PER_EXPORT))


def _cgroup_file(name: str) -> list[str] | None:
    """The words of a file of this process's own control group (cgroup v2), None when there is none."""
    try:
        group = next(line[3:] for line in Path("/proc/self/cgroup").read_text().splitlines() if line.startswith("0::"))
        return (Path("/sys/fs/cgroup") / group.strip().lstrip("/") / name).read_text().split()
    except (OSError, StopIteration):
        return None


def usable_cores() -> int:
    """The processors this process may run on, fewer when its control group has a share of them."""
    cores = len(os.sched_getaffinity(0))
    quota = _cgroup_file("cpu.max")
    if quota and quota[0] != "max":
        cores = min(cores, max(1, int(quota[0]) // int(quota[1])))
    return cores


def available_memory() -> int:
    """Bytes the system could give without swapping, less when this process's control group has less left."""
    free = next(int(line.split()[1]) * 1024 for line in Path("/proc/meminfo").read_text().splitlines()
                if line.startswith("MemAvailable:"))
    limit, used = _cgroup_file("memory.max"), _cgroup_file("memory.current")
    if limit and used and limit[0] != "max":
        free = min(free, int(limit[0]) - int(used[0]))
    return free


def machine_slots() -> int:
    return slots_for(usable_cores(), available_memory())


class ExportSlots:
    """Lets `slots` exports run at once; the others wait in line, told their place as it changes.

    Used from the service's event loop only, which is what keeps it consistent without a lock.
    """

    def __init__(self, slots: int) -> None:
        self.slots = slots
        self._running = 0
        self._line: list[tuple[asyncio.Future, Callable[[int], None]]] = []

    async def take(self, placed: Callable[[int], None]) -> None:
        """Returns once the caller holds a slot, which it gives back with `give_back`; while it waits,
        `placed` is told its place in line (1 when it goes next) each time that changes."""
        if self._running < self.slots and not self._line:
            self._running += 1
            return
        waiting = (asyncio.get_running_loop().create_future(), placed)
        self._line.append(waiting)
        placed(len(self._line))
        try:
            await waiting[0]
        except asyncio.CancelledError:
            if waiting in self._line:
                self._line.remove(waiting)
                self._tell_places()
            elif not waiting[0].cancelled():
                # The slot came as the wait was given up: it goes to the next in line.
                self.give_back()
            raise

    def give_back(self) -> None:
        while self._line:
            future, _ = self._line.pop(0)
            # A wait given up, whose caller has not yet left the line, is passed over.
            if not future.done():
                future.set_result(None)
                self._tell_places()
                return
        self._running -= 1

    def _tell_places(self) -> None:
        for place, (_, placed) in enumerate(self._line, start=1):
            placed(place)
