"""The script's re-encode export of kept spans against one hand-written ffmpeg command, and with
1,000 cuts against one cut of the same kept length."""

import tempfile
from pathlib import Path

from export_bench import evenly, hand_written, source_video
from long_media import report, seconds

from engine.render import RenderJob, Span, render


def ours(source: Path, keep: tuple[Span, ...], output: Path) -> None:
    render(RenderJob(source, output, keep))


def main() -> None:
    source = source_video()
    with tempfile.TemporaryDirectory() as folder:
        out = Path(folder)
        keep = evenly(20, 160)
        baseline = seconds(lambda: hand_written(source, keep, out / "hand.mp4"))
        report("render: 20 cuts vs hand-written command", seconds(lambda: ours(source, keep, out / "ours.mp4")), baseline, "<= 1.1x")
        one_cut = seconds(lambda: ours(source, (Span(40, 200),), out / "one.mp4"))
        many = seconds(lambda: ours(source, evenly(1000, 160), out / "many.mp4"))
        report("render: 1000 cuts vs one cut, same kept time", many, one_cut, "<= 1.05x")


if __name__ == "__main__":
    main()
