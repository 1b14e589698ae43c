"""Waiting for a condition, never for a time: the limit only turns a hang into a readable failure."""

import time
from collections.abc import Callable


def wait_for(check, timeout: float = 60, every: float = 0.2, what: str | Callable[[], str] = "the condition"):
    """Polls `check` until it gives a truthy value, which is returned. The time out only turns a hang
    into a failure naming `what` (a text, or a function making one when it fails, to tell what was
    seen instead); nothing may depend on it being short."""
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what() if callable(what) else what}")
        time.sleep(every)
