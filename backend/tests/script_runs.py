"""Running a processing script the way the host does, and through the real host's command line."""

import json
import subprocess
import sys
from pathlib import Path

import pytest

BACKEND = Path(__file__).resolve().parents[1]
HOST = BACKEND.parent / "build" / "host" / "bin" / "quillcut"


def run_script(name: str, *args: str) -> subprocess.CompletedProcess:
    """The script in its own process with empty input, as the host starts it."""
    return subprocess.run(
        [sys.executable, str(BACKEND / name), *args], capture_output=True, text=True, stdin=subprocess.DEVNULL, check=False
    )


def host_command(name: str, args: dict) -> subprocess.CompletedProcess:
    """One host command through the built program's command line; its answer is the JSON on standard output."""
    if not HOST.is_file():
        pytest.skip("the host program is not built")
    return subprocess.run(
        [str(HOST), "--command", name, json.dumps(args)], capture_output=True, text=True, stdin=subprocess.DEVNULL, check=False
    )
