"""Joining kept spans without re-encoding: the concat demuxer cuts at packets, video at key frames.

The output appears whole or not at all (engine.media.outputs).
"""

from collections.abc import Iterable
from pathlib import Path

from engine.base.errors import EngineError
from engine.edit.spans import Span, normalise
from engine.media.ffmpeg import run_ffmpeg
from engine.media.outputs import atomic_output, work_folder
from engine.media.probe import media_info


def copy_spans(source: Path, output: Path, keep: Iterable[Span]) -> Path:
    """Joins the kept spans of the source into the output and gives its path."""
    source = source.absolute()
    info = media_info(source)
    spans = normalise(keep, info.duration)
    streams = [index for index in (info.video_stream, info.audio_stream) if index is not None]
    if not streams:
        raise EngineError(f"{source} has no sound or pictures to copy")
    with work_folder("quillcut-copy-") as work:
        # The list names a link with a plain name, so the user's path needs no quoting in it.
        (Path(work) / "source").symlink_to(source)
        entries = "".join(f"file source\ninpoint {s.start:.6f}\noutpoint {s.end:.6f}\n" for s in spans)
        (Path(work) / "list.ffconcat").write_text("ffconcat version 1.0\n" + entries)
        maps = [arg for index in streams for arg in ("-map", f"0:{index}")]
        args = ["-f", "concat", "-i", "list.ffconcat", *maps, "-c", "copy", "-avoid_negative_ts", "make_zero"]
        with atomic_output(output) as partial:
            run_ffmpeg([*args, str(partial.absolute())], cwd=Path(work))
    return output
