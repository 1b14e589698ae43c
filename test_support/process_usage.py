"""What the app's processes use, read from /proc: CPU time and resident memory, sampled in the background.

The app is found under the process that started it (a test or a benchmark), so the windows other
runs on the same machine have open are never counted.
"""

import os
import statistics
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path

_TICKS = os.sysconf("SC_CLK_TCK")
_PAGE = os.sysconf("SC_PAGE_SIZE")
WEB_PROCESS = "WebKitWebProcess"


def _stat(pid: int) -> list[str] | None:
    """The fields of /proc/PID/stat after the command name (which may hold spaces), or None once it has gone."""
    try:
        return (Path("/proc") / str(pid) / "stat").read_text().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None


def _command(pid: int) -> str:
    try:
        return (Path("/proc") / str(pid) / "cmdline").read_bytes().split(b"\0", 1)[0].decode(errors="replace")
    except OSError:
        return ""


def descendants(root: int) -> list[int]:
    """The live processes below `root`, at any depth."""
    children: dict[int, list[int]] = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        fields = _stat(int(entry))
        if fields and fields[0] != "Z":
            children.setdefault(int(fields[1]), []).append(int(entry))
    found, waiting = [], [root]
    while waiting:
        below = children.get(waiting.pop(), [])
        found += below
        waiting += below
    return found


def app_processes(root: int | None = None) -> list[int]:
    """Every Quillcut window's host started below `root` (this process by default), with its WebKit processes."""
    hosts = [pid for pid in descendants(root or os.getpid()) if _command(pid).endswith("/bin/quillcut")]
    return [pid for host in hosts for pid in (host, *descendants(host))]


def web_processes(root: int | None = None) -> list[int]:
    """The web processes of the Quillcut windows started below `root` (this process by default)."""
    return [pid for pid in app_processes(root) if _command(pid).endswith(WEB_PROCESS)]


def cpu_seconds(pids: list[int]) -> float:
    """The CPU time the processes have used so far, user and system; one that has gone counts nothing."""
    return sum((int(f[11]) + int(f[12])) / _TICKS for pid in pids if (f := _stat(pid)))


def resident_mb(pid: int) -> float | None:
    try:
        return int((Path("/proc") / str(pid) / "statm").read_text().split()[1]) * _PAGE / 2**20
    except (OSError, IndexError):
        return None


@dataclass
class Sample:
    at: float
    """Seconds since sampling began."""
    pid: int
    resident_mb: float
    cores: float
    """The share of one core the process used since the sample before."""


@dataclass
class WebProcessWatch:
    """Samples the web process of the window started below this process, every `every` seconds, until stopped.

    Samples are taken at intervals only to describe the run; nothing waits on them.
    """

    every: float = 2.0
    samples: list[Sample] = field(default_factory=list)
    _stop: threading.Event = field(default_factory=threading.Event)
    _thread: threading.Thread | None = None

    def __enter__(self) -> "WebProcessWatch":
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()
        return self

    def __exit__(self, *_) -> None:
        self._stop.set()
        if self._thread:
            self._thread.join()

    def _run(self) -> None:
        start = time.monotonic()
        last: tuple[int, float, float] | None = None
        while not self._stop.wait(self.every):
            found = web_processes()
            if len(found) != 1:
                continue
            pid, now = found[0], time.monotonic()
            used, resident = cpu_seconds([pid]), resident_mb(pid)
            if resident is None:
                continue
            cores = (used - last[2]) / (now - last[1]) if last and last[0] == pid else 0.0
            self.samples.append(Sample(now - start, pid, resident, cores))
            last = (pid, now, used)

    def pids(self) -> set[int]:
        return {s.pid for s in self.samples}

    def thirds(self) -> tuple[float, float, float]:
        """The mean resident memory, in MB, of the first, middle and last third of the samples."""
        size = len(self.samples) // 3
        parts = (self.samples[:size], self.samples[size:2 * size], self.samples[2 * size:])
        return tuple(statistics.fmean(s.resident_mb for s in part) for part in parts)

    def summary(self) -> str:
        memory = [s.resident_mb for s in self.samples]
        cores = [s.cores for s in self.samples[1:]]
        first, middle, last = self.thirds()
        return (f"web process over {self.samples[-1].at / 60:.1f} min, {len(self.samples)} samples: resident memory"
                f" {min(memory):.0f}-{max(memory):.0f} MB, mean by thirds {first:.0f} / {middle:.0f} / {last:.0f} MB;"
                f" CPU mean {statistics.fmean(cores) * 100:.1f} % of a core, busiest sample {max(cores) * 100:.0f} %")
