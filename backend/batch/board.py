"""What the user sees of a batch: a bar for the whole batch and one per file at work, then a summary table."""

import sys
from collections.abc import Sequence

from tqdm import tqdm

from batch.pipeline import Outcome

_STATUS = {"done": "done", "skipped": "skipped", "failed": "FAILED", "stopped": "stopped"}


class Board:
    def __init__(self, total: int):
        self._overall = tqdm(total=total, desc="Files", unit="file", position=0, file=sys.stderr, dynamic_ncols=True)
        self._files: dict[str, tqdm] = {}
        self._free_lines: list[int] = []

    def progress(self, name: str, step: str, fraction: float) -> None:
        bar = self._files.get(name)
        if bar is None:
            # A finished file's line is taken by the next, so the bars stay together under the overall one.
            line = self._free_lines.pop(0) if self._free_lines else len(self._files) + 1
            bar = self._files[name] = tqdm(total=100, position=line, leave=False, file=sys.stderr,
                                           bar_format="  {desc}: {percentage:3.0f}%|{bar}|", dynamic_ncols=True)
        bar.set_description_str(f"{name} ({step.lower()})", refresh=False)
        bar.n = round(fraction * 100)
        bar.refresh()

    def finished(self, outcome: Outcome) -> None:
        bar = self._files.pop(outcome.name, None)
        if bar is not None:
            self._free_lines = sorted([*self._free_lines, bar.pos])
            bar.close()
        if outcome.status == "failed":
            self._overall.write(f"{outcome.name}: {outcome.detail}", file=sys.stderr)
        self._overall.update(1)

    def close(self) -> None:
        for bar in self._files.values():
            bar.close()
        self._overall.close()


def summary(outcomes: Sequence[Outcome]) -> str:
    """A table of every file's result, then the counts."""
    rows = [("File", "Result", "Time", "Outputs or reason")]
    rows += [(o.name, _STATUS[o.status], f"{o.seconds:.1f} s" if o.seconds else "", o.detail) for o in outcomes]
    widths = [max(len(row[column]) for row in rows) for column in range(3)]
    lines = ["  ".join([*(cell.ljust(width) for cell, width in zip(row[:3], widths, strict=True)), row[3]]).rstrip() for row in rows]
    lines.insert(1, "  ".join("-" * width for width in [*widths, len(rows[0][3])]))
    counts = {status: sum(o.status == status for o in outcomes) for status in _STATUS}
    lines.append(", ".join(f"{count} {status}" for status, count in counts.items() if count) or "No files")
    return "\n".join(lines)
