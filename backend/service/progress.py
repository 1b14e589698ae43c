"""How far the running exports are, for the export panel to poll."""

import itertools
import threading


class ExportProgress:
    """Percent done of each running export, and the place in line of each waiting for another to
    end (at 0 % until it runs); the latest one started is the one reported."""

    def __init__(self) -> None:
        self._lock = threading.Lock()
        self._ids = itertools.count()
        self._running: dict[int, float] = {}
        self._places: dict[int, int] = {}
        self._last = 0.0

    def start(self) -> int:
        with self._lock:
            export_id = next(self._ids)
            self._running[export_id] = 0.0
            return export_id

    def wait(self, export_id: int, place: int | None) -> None:
        """The export's place in line, 1 when it goes next; None once it runs."""
        with self._lock:
            if place is None:
                self._places.pop(export_id, None)
            elif export_id in self._running:
                self._places[export_id] = place

    def update(self, export_id: int, fraction: float) -> None:
        with self._lock:
            if export_id in self._running:
                self._running[export_id] = max(self._running[export_id], round(fraction * 100, 1))

    def finish(self, export_id: int, succeeded: bool) -> None:
        with self._lock:
            self._last = 100.0 if succeeded else self._running.get(export_id, 0.0)
            self._running.pop(export_id, None)
            self._places.pop(export_id, None)

    def report(self) -> dict:
        with self._lock:
            if self._running:
                latest = max(self._running)
                return {"running": True, "progress": self._running[latest], "place_in_line": self._places.get(latest)}
            return {"running": False, "progress": self._last, "place_in_line": None}
