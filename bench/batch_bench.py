"""Files per minute through the batch command on a Dask cluster of one worker process, and of two."""

import contextlib
import io
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "backend" / "tests"))

from distributed import LocalCluster  # noqa: E402

from batch.cli import main  # noqa: E402
from batch_media import recordings  # noqa: E402
from engine.models.hub import hub_cache  # noqa: E402

FILES = 6
PHRASES = ["Welcome back to the show.", "Today we talk about the budget.", "It is ready, and it is good news."]
STEPS = ["--model", "tiny.en", "--trim-pauses", "--remove-fillers", "--export", "wav", "--captions", "srt"]


def files_per_minute(folder: Path, workers: int) -> float:
    """One run over every file with fresh caches, so that no run reuses another's analysis or transcription."""
    with tempfile.TemporaryDirectory() as scratch, LocalCluster(
        n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None,
        env={"XDG_CACHE_HOME": scratch},
    ) as cluster:
        start = time.perf_counter()
        with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()):
            failed = main([str(folder), "--output", f"{scratch}/out", *STEPS], cluster=cluster)
        elapsed = time.perf_counter() - start
    if failed:
        raise SystemExit(f"the batch failed on {workers} worker(s)")
    return FILES / elapsed * 60


def run() -> None:
    with tempfile.TemporaryDirectory() as media:
        folder = Path(media) / "talks"
        recordings(folder, {f"talk{n}": PHRASES for n in range(FILES)})
        (folder / "broken.mp3").unlink()
        one, two = files_per_minute(folder, 1), files_per_minute(folder, 2)
    print(f"batch: {one:.1f} files/min on one worker, {two:.1f} on two, ratio {two / one:.2f}x "
          f"({FILES} files of {len(PHRASES)} phrases, {os.cpu_count()} cores)")


if __name__ == "__main__":
    # The workers keep finding the models where this machine keeps them, whatever cache they are given.
    os.environ.setdefault("HF_HOME", str(hub_cache().parent))
    subprocess.run(["ffmpeg", "-version"], capture_output=True, check=True)
    run()
