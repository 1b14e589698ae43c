"""Running a processing script the way the host does: its own process, empty input, output captured."""

import subprocess
import sys
from pathlib import Path

BACKEND = Path(__file__).resolve().parents[1]


def run_script(name: str, *args: str) -> subprocess.CompletedProcess:
    return subprocess.run(
        [sys.executable, str(BACKEND / name), *args], capture_output=True, text=True, stdin=subprocess.DEVNULL, check=False
    )
