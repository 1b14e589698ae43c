"""The kept sound of an edit of thousands of pieces, cut a batch of pieces at a time.

A filter graph costs ffmpeg more per piece the more pieces it holds: reading it matches each pad
label against every open one, and running it looks through every filter for the next one to run at
each step. Past PIECES_PER_BATCH pieces the source's sound, with its zones, is therefore decoded
once into raw samples, which are handed out in turn to one ffmpeg per batch that cuts that batch's
pieces only; the joined sound of each follows the one before into the export's own ffmpeg, which
reads it on its standard input. A batch's samples are given back their source times, so its cuts
and fades are those of one graph holding every piece.
"""

import contextlib
import os
import subprocess
import tempfile
import threading
from collections.abc import Iterator, Sequence
from dataclasses import dataclass, replace
from pathlib import Path
from typing import IO, Any

from engine.base.errors import EngineError
from engine.edit.timeline import Piece
from engine.export.graph import GraphPlan, batch_sound, raw_sound, sample_at, source_sound
from engine.media.ffmpeg import ffmpeg_failure, for_this_work, start_ffmpeg

# Few enough that reading and running a batch's graph stays cheap per piece, many enough that
# starting its ffmpeg does not count.
PIECES_PER_BATCH = 1000
CHUNK_BYTES = 1 << 20


def in_batches(plan: GraphPlan) -> bool:
    """Whether the plan's sound is cut in batches rather than by the export's own graph."""
    return plan.audio is not None and len(plan.timeline) > PIECES_PER_BATCH


@dataclass(frozen=True)
class Batch:
    pieces: tuple[Piece, ...]
    first_sample: int
    """The source's sample the batch's samples begin with."""


def batches(timeline: Sequence[Piece], size: int) -> list[Batch]:
    """The pieces in order, `size` to a batch; the first batch begins with the sound, each other one
    with the first sample of its first piece."""
    return [Batch(tuple(timeline[first:first + size]), sample_at(timeline[first].start) if first else 0)
            for first in range(0, len(timeline), size)]


class _Relay:
    """Decodes the source's sound and hands its samples to each batch's ffmpeg in turn, each writing
    its joined sound into `writing`; closes `writing` when done or failed."""

    def __init__(self, plan: GraphPlan, work: Path, writing: int) -> None:
        self._plan = plan
        self._work = work
        self._writing = writing
        self._channels = plan.layout_channels
        self._lock = threading.Lock()
        self._running: list[subprocess.Popen] = []
        self._stopped = False
        self.failure: BaseException | None = None

    def stop(self) -> None:
        """Ends the relay's ffmpeg and starts no more."""
        with self._lock:
            self._stopped = True
            running = list(self._running)
        for process in running:
            process.kill()

    def run(self) -> None:
        try:
            self._relay()
        except BaseException as failure:  # noqa: BLE001 - raised again on the export's own thread
            self.failure = failure
        finally:
            os.close(self._writing)
            self.stop()

    def _start(self, args: list[str], **pipes: Any) -> subprocess.Popen:
        with self._lock:
            if self._stopped:
                raise EngineError("The export was stopped")
            process = start_ffmpeg(args, cwd=self._work, **pipes)
            self._running.append(process)
            return process

    def _relay(self) -> None:
        (self._work / "source-sound.graph").write_text(";\n".join(source_sound(self._plan)))
        with tempfile.TemporaryFile() as log:
            source = self._start(["-i", str(self._plan.job.source), "-filter_complex_script", "source-sound.graph",
                                  "-map", "[asource]", "-f", "f32le", "pipe:1"],
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=log)
            with source:
                found = batches(self._plan.timeline, PIECES_PER_BATCH)
                ends = [batch.first_sample for batch in found[1:]] + [None]
                position = 0
                for number, (batch, end) in enumerate(zip(found, ends, strict=True)):
                    position = self._batch(number, batch, end, source.stdout, position)
            if source.returncode != 0:
                log.seek(0)
                raise ffmpeg_failure(source.returncode, log.read())

    def _batch(self, number: int, batch: Batch, end: int | None, samples: IO[bytes], position: int) -> int:
        """Hands the batch the samples from `position` to `end` (the last one all that are left);
        gives the position reached."""
        frame = 4 * self._channels

        def chunk() -> bytes:
            return samples.read(CHUNK_BYTES if end is None else min(CHUNK_BYTES, (end - position) * frame))

        data = chunk()
        if not data:
            # The sound ended before the batch: its pieces have none, as in one graph.
            return position
        name = f"batch-{number}.graph"
        (self._work / name).write_text(";\n".join(batch_sound(replace(self._plan, timeline=batch.pieces),
                                                              batch.first_sample)))
        with tempfile.TemporaryFile() as log:
            process = self._start([*raw_sound(self._channels), "-filter_complex_script", name,
                                   "-map", "[ajoined]", "-f", "f32le", "pipe:1"],
                                  stdin=subprocess.PIPE, stdout=self._writing, stderr=log)
            # A batch that failed stops reading; why is in its log.
            with contextlib.suppress(BrokenPipeError):
                while data:
                    process.stdin.write(data)
                    position += len(data) // frame
                    data = chunk()
            with contextlib.suppress(BrokenPipeError):
                process.stdin.close()
            if process.wait() != 0:
                log.seek(0)
                raise ffmpeg_failure(process.returncode, log.read())
        return position


@contextlib.contextmanager
def cut_sound(plan: GraphPlan, work: Path) -> Iterator[int]:
    """The reading end of a pipe carrying the plan's kept sound, cut and joined, as raw samples (see
    `raw_sound`); a failure of the cutting is raised once the block is done."""
    reading, writing = os.pipe()
    relay = _Relay(plan, work, writing)
    thread = threading.Thread(target=for_this_work(relay.run), name="sound batches")
    thread.start()
    try:
        yield reading
    except BaseException:
        relay.stop()
        raise
    finally:
        # With nobody left to read, a batch still writing fails instead of waiting for ever.
        os.close(reading)
        thread.join()
    if relay.failure is not None:
        raise relay.failure
