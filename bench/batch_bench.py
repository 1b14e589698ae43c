"""Files per minute through the batch command on a Dask cluster of one worker process, and of two."""

import contextlib
import io
import os
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "backend" / "tests"))

import dask  # noqa: E402
from distributed import LocalCluster  # noqa: E402

from batch.cli import main  # noqa: E402
from batch_media import recordings  # noqa: E402
from engine.models.hub import hub_cache  # noqa: E402
from scratch import scratch_folder  # noqa: E402

FILES = 6
PHRASES = ["Welcome back to the show.", "Today we talk about the budget.", "It is ready, and it is good news."]
STEPS = ["--model", "tiny.en", "--trim-pauses", "--remove-fillers", "--export", "wav", "--captions", "srt"]


def files_per_minute(folder: Path, workers: int, scratch: Path) -> float:
    """One run over every file with fresh caches, so that no run reuses another's analysis or transcription."""
    own = scratch / f"{workers}-workers"
    # The cluster's own scratch space too, which would otherwise be one folder of a fixed name in /tmp.
    with dask.config.set({"temporary-directory": str(scratch / "dask")}), LocalCluster(
        n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None,
        env={"XDG_CACHE_HOME": str(own / "cache")},
    ) as cluster:
        start = time.perf_counter()
        with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()):
            failed = main([str(folder), "--output", str(own / "out"), *STEPS], cluster=cluster)
        elapsed = time.perf_counter() - start
    if failed:
        raise SystemExit(f"the batch failed on {workers} worker(s)")
    return FILES / elapsed * 60


def run() -> None:
    with scratch_folder() as scratch:
        folder = scratch / "talks"
        recordings(folder, {f"talk{n}": PHRASES for n in range(FILES)})
        (folder / "broken.mp3").unlink()
        one, two = files_per_minute(folder, 1, scratch), files_per_minute(folder, 2, scratch)
    print(f"batch: {one:.1f} files/min on one worker, {two:.1f} on two, ratio {two / one:.2f}x "
          f"({FILES} files of {len(PHRASES)} phrases, {os.cpu_count()} cores)")


if __name__ == "__main__":
    # The workers keep finding the models where this machine keeps them, whatever cache they are given.
    os.environ.setdefault("HF_HOME", str(hub_cache().parent))
    subprocess.run(["ffmpeg", "-version"], capture_output=True, check=True)
    run()
