"""The script's re-encode export of kept spans against one hand-written ffmpeg command, and with
1,000 cuts against one cut of the same kept length."""

import tempfile
from collections.abc import Callable
from pathlib import Path

from export_bench import evenly, hand_written, source_video
from long_media import report, seconds

from engine.render import RenderJob, Span, render


def ours(source: Path, keep: tuple[Span, ...], output: Path) -> None:
    render(RenderJob(source, output, keep))


def best_of_pairs(first: Callable[[], object], second: Callable[[], object], rounds: int = 2) -> tuple[float, float]:
    """The fastest of a few alternating runs of each, so that a busy moment of the machine counts for neither."""
    timings = [(seconds(first), seconds(second)) for _ in range(rounds)]
    return min(t[0] for t in timings), min(t[1] for t in timings)


def main() -> None:
    source = source_video()
    with tempfile.TemporaryDirectory() as folder:
        out = Path(folder)
        keep = evenly(20, 160)
        mine, baseline = best_of_pairs(lambda: ours(source, keep, out / "ours.mp4"), lambda: hand_written(source, keep, out / "hand.mp4"))
        report("render: 20 cuts vs hand-written command", mine, baseline, "<= 1.1x")
        many, one_cut = best_of_pairs(
            lambda: ours(source, evenly(1000, 160), out / "many.mp4"), lambda: ours(source, (Span(40, 200),), out / "one.mp4")
        )
        report("render: 1000 cuts vs one cut, same kept time", many, one_cut, "<= 1.05x")


if __name__ == "__main__":
    main()
