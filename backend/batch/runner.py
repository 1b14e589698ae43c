"""Running the files of a batch: in a local process pool, or as tasks on a Dask cluster.

Either way each file is one task that answers its `Outcome`; progress comes back on a channel the
batch drains while it waits. Ctrl+C cancels what has not started, stops what is running (locally;
a cluster's running tasks are abandoned) and answers what finished.
"""

import multiprocessing
import os
import queue
import signal
import time
import uuid
from collections.abc import Callable, Sequence
from concurrent.futures import ProcessPoolExecutor
from typing import Any

from batch.board import Board
from batch.pipeline import FileTask, Outcome, failed, process
from batch.progress import ClusterReporter, LocalReporter, start_local_worker
from engine.base.errors import EngineError

POLL_SECONDS = 0.2

# Set by the batch on Ctrl+C: files a worker has already taken from the pool's queue are not begun.
_stopping: Any = None
# Set in a worker by a Ctrl+C that reached it, which may be before the batch itself has set `_stopping`.
_interrupted = False


def _start_worker(channel: Any, stopping: Any) -> None:
    global _stopping
    signal.signal(signal.SIGINT, _note_interrupt)
    start_local_worker(channel)
    _stopping = stopping


def _note_interrupt(signum: int, frame: Any) -> None:
    # Between files a worker only takes note; the batch stops the pool in order.
    global _interrupted
    _interrupted = True


def _stop_once(signum: int, frame: Any) -> None:
    # Ctrl+C reaches a worker from the terminal and from the batch itself: the second must not
    # interrupt the clean-up the first started.
    _note_interrupt(signum, frame)
    signal.signal(signal.SIGINT, _note_interrupt)
    raise KeyboardInterrupt


def _local_task(task: FileTask) -> Outcome:
    # While a file is at work, Ctrl+C stops it (and the ffmpeg it runs) so its work folder is removed.
    # The handler is set before the look at whether to begin, so no Ctrl+C can slip in between.
    signal.signal(signal.SIGINT, _stop_once)
    begun = False
    try:
        if _interrupted or _stopping.is_set():
            return Outcome(str(task.name), "stopped", "not started")
        begun = True
        return process(task, LocalReporter(str(task.name)))
    except KeyboardInterrupt:
        return Outcome(str(task.name), "stopped", "stopped by Ctrl+C" if begun else "not started")
    finally:
        signal.signal(signal.SIGINT, _note_interrupt)


def _watch(futures: dict[Any, FileTask], drain: Callable[[], list], board: Board) -> list[Outcome]:
    """Feeds progress to the board until every future is done; answers the outcomes in completion order."""
    outcomes = []
    pending = dict(futures)
    while pending:
        for name, step, fraction in drain():
            board.progress(name, step, fraction)
        for future in [f for f in pending if f.done()]:
            outcome = _outcome(future, pending.pop(future))
            outcomes.append(outcome)
            board.finished(outcome)
    return outcomes


def _outcome(future: Any, task: FileTask) -> Outcome:
    try:
        return future.result()
    except Exception as failure:  # noqa: BLE001 - a lost worker is that file's failure
        return failed(str(task.name), failure)


def _stopped(futures: dict[Any, FileTask], finished: Callable[[Any], bool]) -> list[Outcome]:
    """What finished before Ctrl+C, and every other file as stopped."""
    return [_outcome(f, task) if finished(f) else Outcome(str(task.name), "stopped", "not started")
            for f, task in futures.items()]


def run_local(tasks: Sequence[FileTask], workers: int, board: Board) -> list[Outcome]:
    context = multiprocessing.get_context("spawn")
    channel, stopping = context.Queue(), context.Event()

    def drain() -> list:
        events = []
        try:
            events.append(channel.get(timeout=POLL_SECONDS))
            while True:
                events.append(channel.get_nowait())
        except queue.Empty:
            return events

    pool = ProcessPoolExecutor(max_workers=workers, mp_context=context, initializer=_start_worker, initargs=(channel, stopping))
    futures: dict[Any, FileTask] = {}
    try:
        for task in tasks:
            futures[pool.submit(_local_task, task)] = task
        return _watch(futures, drain, board)
    except KeyboardInterrupt:
        stopping.set()
        for worker in multiprocessing.active_children():
            os.kill(worker.pid, signal.SIGINT)
        pool.shutdown(wait=True, cancel_futures=True)
        unsent = [Outcome(str(task.name), "stopped", "not started") for task in tasks[len(futures):]]
        return _stopped(futures, lambda future: future.done() and not future.cancelled()) + unsent
    finally:
        pool.shutdown(wait=True, cancel_futures=True)


def run_on_cluster(tasks: Sequence[FileTask], address: Any, board: Board) -> list[Outcome]:
    """Each file as a task on the Dask cluster at `address` (a scheduler's address or a cluster object)."""
    from distributed import Client, Queue

    try:
        client = Client(address)
    except (OSError, TimeoutError) as failure:
        raise EngineError(f"Cannot reach the Dask scheduler at {address}: {failure}") from None
    with client:
        channel = Queue(f"quillcut-batch-{uuid.uuid4().hex}", client=client)

        def drain() -> list:
            time.sleep(POLL_SECONDS)
            return channel.get(batch=True)

        futures = {
            client.submit(process, task, ClusterReporter(str(task.name), queue=channel.name),
                          key=f"quillcut-batch-{task.name}-{uuid.uuid4().hex}", pure=False): task
            for task in tasks
        }
        try:
            return _watch(futures, drain, board)
        except KeyboardInterrupt:
            client.cancel(list(futures))
            return _stopped(futures, lambda future: future.status in ("finished", "error"))
