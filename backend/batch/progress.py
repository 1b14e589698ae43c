"""Progress of files worked on elsewhere (another process, another machine), sent back to the batch.

A reporter is handed to each file's work and called with the step and the share done; it sends
(file, step, share) events to the batch, only when the step changes or the share moves by a
percent, so a long export does not flood the channel.
"""

from dataclasses import dataclass, field
from typing import Any

Event = tuple[str, str, float]

# The local pool's channel, given to each worker process when it starts.
_local_channel: Any = None


def start_local_worker(channel: Any) -> None:
    global _local_channel
    _local_channel = channel


@dataclass
class Reporter:
    name: str
    _last: tuple[str, float] = field(default=("", -1.0), repr=False)

    def __call__(self, step: str, fraction: float) -> None:
        if step != self._last[0] or fraction - self._last[1] >= 0.01 or fraction >= 1:
            self._last = (step, fraction)
            self.send((self.name, step, fraction))

    def send(self, event: Event) -> None:
        raise NotImplementedError


@dataclass
class LocalReporter(Reporter):
    def send(self, event: Event) -> None:
        _local_channel.put(event)


@dataclass
class ClusterReporter(Reporter):
    queue: str = ""
    """The name of the Dask queue the batch reads."""

    def send(self, event: Event) -> None:
        from distributed import Queue

        Queue(self.queue).put(event)
