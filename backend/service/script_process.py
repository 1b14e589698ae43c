"""A processing script run by the service in a child process, its progress lines read as they come.

A child process rather than a thread: stopping it ends the work at once, wherever it is, and its
memory is the system's again when it ends.
"""

import json
import os
import subprocess
import sys
import tempfile
import threading
from collections.abc import Callable
from typing import Any

from engine.base.progress_lines import VARIABLE

_STOP_WAIT = 1.5


class ScriptProcess:
    """`on_line` hears each progress line as read (it may refuse a record it cannot read with a ValueError,
    KeyError or TypeError); `on_end` the exit code, standard output and standard
    error once the process has ended, whether by itself or stopped."""

    def __init__(self, args: list[str], on_line: Callable[[dict[str, Any]], None],
                 on_end: Callable[[int, str, str], None]):
        self._output, self._errors = tempfile.TemporaryFile(), tempfile.TemporaryFile()
        read, write = os.pipe()
        try:
            self._process = subprocess.Popen(
                [sys.executable, *args], env={**os.environ, VARIABLE: str(write)}, pass_fds=(write,),
                stdin=subprocess.DEVNULL, stdout=self._output, stderr=self._errors,
            )
        finally:
            os.close(write)
        threading.Thread(target=self._follow, args=(read, on_line, on_end), daemon=True).start()

    def _follow(self, descriptor: int, on_line, on_end) -> None:
        with os.fdopen(descriptor, encoding="utf-8") as lines:
            for line in lines:
                # A line cut short or of another shape is skipped: the next one tells the same.
                try:
                    on_line(json.loads(line))
                except (ValueError, KeyError, TypeError):
                    continue
        code = self._process.wait()
        self._output.seek(0)
        self._errors.seek(0)
        on_end(code, self._output.read().decode("utf-8", "replace"), self._errors.read().decode("utf-8", "replace"))

    def stop(self) -> None:
        self._process.terminate()
        try:
            self._process.wait(_STOP_WAIT)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
