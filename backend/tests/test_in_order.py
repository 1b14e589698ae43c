"""Jobs run on threads, each overlapping the next only once it steps aside, their results taken in order."""

import threading

import pytest

from engine.base.in_order import in_order


def test_a_job_starts_once_the_one_before_steps_aside_and_results_come_in_the_order_of_the_jobs():
    events = []
    later_ended = threading.Event()

    def job(n: int):
        def run(step_aside) -> int:
            events.append(("start", n))
            events.append(("aside", n))
            step_aside()
            # The first job ends only after the second has, so the order cannot come from the ending.
            if n == 0:
                later_ended.wait()
            events.append(("end", n))
            later_ended.set()
            return n
        return run

    assert list(in_order(job(n) for n in range(4))) == [0, 1, 2, 3]
    assert events.index(("aside", 0)) < events.index(("start", 1)) < events.index(("end", 1)) < events.index(("end", 0))
    # No more than two at once: the third waits for the first to end, not only to step aside.
    assert events.index(("end", 0)) < events.index(("start", 2))


def test_a_failed_job_fails_the_iteration_at_its_turn_and_later_jobs_are_not_taken():
    started = []

    def job(n: int):
        def run(step_aside) -> int:
            started.append(n)
            if n == 1:
                raise ValueError("job 1")
            return n
        return run

    results = in_order(job(n) for n in range(5))
    assert next(results) == 0
    with pytest.raises(ValueError, match="job 1"):
        next(results)
    assert started == [0, 1]
