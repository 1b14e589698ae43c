"""A folder of one benchmark run's own for what it writes while it runs, removed when the run is done.

It lies under build/, not in /tmp: other programs on a shared machine clean /tmp as they see fit, which
can take a file from under a running benchmark.
"""

import shutil
import sys
import tempfile
from collections.abc import Iterator
from contextlib import contextmanager
from pathlib import Path

SCRATCH = Path(__file__).resolve().parents[1] / "build" / "bench-scratch"


@contextmanager
def scratch_folder() -> Iterator[Path]:
    """A new folder named after the running benchmark and unlike any other, so that two runs at once never meet."""
    SCRATCH.mkdir(parents=True, exist_ok=True)
    folder = Path(tempfile.mkdtemp(prefix=f"{Path(sys.argv[0]).stem}-", dir=SCRATCH))
    try:
        yield folder
    finally:
        shutil.rmtree(folder, ignore_errors=True)
