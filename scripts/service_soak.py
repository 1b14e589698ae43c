"""Soaks a processing service with exports and health checks, then stops it the way people do.

Usage: make soak-service [ROUNDS=N]

Each round starts a service of its own and sends it a handful of exports at once (fast and
re-encoded, some dropped midway) while its health and the export progress are asked for all the
time; then, with exports still running, it is sent a burst of stop signals, as from a Ctrl+C held
down. A service that stops answering, or does not stop by itself, is asked with SIGUSR1 where each
of its threads is, its log is printed, and the soak fails. It finds races by chance, so it is no
part of the test suite.
"""

import contextlib
import json
import random
import signal
import subprocess
import sys
import tempfile
import threading
import urllib.request
from pathlib import Path

from service.stopping import STOP_BOUND_SECONDS
from test_support.processes import written
from test_support.service_token import token_header
from test_support.services import running
from test_support.waiting import wait_for

EXPORTS_PER_ROUND = 6
# Longer than a healthy service ever takes to answer, even with every export running.
ANSWER_SECONDS = 20
STACKS = "(most recent call first)"


def media(folder: Path) -> Path:
    path = folder / "talk.mp4"
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=640x360:r=25:d=40",
                    "-f", "lavfi", "-i", "sine=f=300:d=40", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                    "-c:a", "aac", "-shortest", str(path)], check=True)
    return path


def request(url: str, path: str, body: dict | None = None, timeout: float = ANSWER_SECONDS):
    data = json.dumps(body).encode() if body is not None else None
    headers = {**token_header(), **({"Content-Type": "application/json"} if data else {})}
    with urllib.request.urlopen(urllib.request.Request(url + path, data, headers), timeout=timeout) as answer:
        return answer.status


def export(url: str, source: Path, output: Path, dropped: bool) -> None:
    body = {"input_path": str(source), "output_path": str(output), "format": random.choice(["mp4", "mp3", "wav"]),
            "mode": random.choice(["fast", "reencode"]), "resolution": "720p",
            "keep_segments": [{"start": 0, "end": 7}, {"start": 9, "end": 25}, {"start": 26, "end": 40}]}
    try:
        request(url, "/export", body, timeout=random.uniform(0.5, 3) if dropped else 600)
    except OSError:
        pass  # a dropped export, or one stopped with the service


def stuck(process: subprocess.Popen, log, why: str) -> None:
    process.send_signal(signal.SIGUSR1)
    with contextlib.suppress(AssertionError):
        wait_for(lambda: STACKS in written(log), timeout=10, what="the threads' stacks")
    sys.exit(f"{why}; its log, with where each thread was at the end:\n{written(log)}")


def soak_round(number: int, source: Path, folder: Path) -> None:
    with tempfile.TemporaryFile() as log, running({}, log) as (process, url):
        exports = [threading.Thread(target=export, args=(url, source, folder / f"out-{number}-{i}.mp4", i % 3 == 0))
                   for i in range(EXPORTS_PER_ROUND)]
        for thread in exports:
            thread.start()
        while any(thread.is_alive() for thread in exports[: EXPORTS_PER_ROUND // 2]):
            try:
                request(url, "/health")
                request(url, "/export/progress")
            except OSError as failure:
                stuck(process, log, f"round {number}: the service did not answer ({failure})")
        for _ in range(200):
            process.send_signal(signal.SIGINT)
        try:
            process.wait(STOP_BOUND_SECONDS * 4)
        except subprocess.TimeoutExpired:
            stuck(process, log, f"round {number}: the service did not stop")
        if STACKS in written(log):
            sys.exit(f"round {number}: the service was ended at its stop bound; its log:\n{written(log)}")
        for thread in exports:
            thread.join()
    print(f"round {number}: {EXPORTS_PER_ROUND} exports, health answered throughout, stopped by itself", flush=True)


def main() -> None:
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    with tempfile.TemporaryDirectory() as folder:
        source = media(Path(folder))
        for number in range(1, rounds + 1):
            soak_round(number, source, Path(folder))


if __name__ == "__main__":
    main()
