"""Stopping the service at once when asked, and for certain within a bound.

A signal handler runs in the main thread between any two of its steps, so it must take no lock that
thread may hold at that moment. Ending the running ffmpeg processes in the handler did take one (the
lock of the registry of children): a stop signal that came while the handler of the one before held
it waited for its own thread, and the service hung for good, answering nothing, ignoring every
later signal and holding its port. The handler now only arms the bound and writes a byte; a thread
of its own ends the ffmpeg processes.
"""

import faulthandler
import os
import threading

from engine.media.ffmpeg import stop_everything

# A service still running this long after it was asked to stop writes where each of its threads is
# to its log, then ends at once: a service that hangs must not hold its port until someone kills it.
STOP_BOUND_SECONDS = 5
# What work the service's stop ended answers.
STOPPING = ("The processing service is shutting down and stopped this before it finished. "
            "Start the editor again, then try once more.")


class Stopping:
    """The stop of this process: asked once, carried out by a thread started beforehand."""

    def __init__(self, log: int) -> None:
        """`log` is the descriptor the threads' stacks are written to when the bound runs out."""
        self._log = log
        self._asked = False
        self._read, self._write = os.pipe()
        threading.Thread(target=self._end_the_work, name="stopping", daemon=True).start()

    def ask(self) -> None:
        """Starts the stop; only the first call counts. Takes no lock, so a signal handler may call it."""
        if self._asked:
            return
        self._asked = True
        # Its timer runs outside the interpreter: it ends the process even when every thread is stuck.
        faulthandler.dump_traceback_later(STOP_BOUND_SECONDS, exit=True, file=self._log)
        os.write(self._write, b"\0")

    def _end_the_work(self) -> None:
        os.read(self._read, 1)
        stop_everything(STOPPING)
