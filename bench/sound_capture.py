"""What the app actually plays: a private PulseAudio server whose only output is a null sink, and a
recording of that sink's monitor while a benchmark plays. The null sink runs on its own clock, as a
sound card would, so silence the app leaves is silence in the recording."""

import subprocess
from collections.abc import Iterator
from contextlib import contextmanager
from pathlib import Path

import numpy as np

from test_support.waiting import wait_for

RATE = 48_000
SINK = "bench"


@contextmanager
def sound_server(folder: Path) -> Iterator[str]:
    """A PulseAudio server with a null sink, reached only at its own socket; answers its address.

    Its home and runtime folders are the run's own, so it neither meets nor becomes the server of
    anything else on the machine."""
    home = folder / "pulse"
    home.mkdir()
    server = f"unix:{home}/native"
    env = {"HOME": str(home), "XDG_RUNTIME_DIR": str(home), "XDG_CONFIG_HOME": str(home), "PATH": "/usr/bin:/bin"}
    daemon = subprocess.Popen(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
         "-L", f"module-native-protocol-unix socket={home}/native auth-anonymous=1",
         "-L", f"module-null-sink sink_name={SINK} rate={RATE} channels=1"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for(lambda: subprocess.run(["pactl", f"--server={server}", "info"], capture_output=True).returncode == 0,
                 timeout=30, what="the sound server")
        yield server
    finally:
        daemon.terminate()
        daemon.wait()


@contextmanager
def recording(server: str, target: Path) -> Iterator[None]:
    """Records the sink's monitor, mono 16-bit at RATE, into `target` while the block runs."""
    with target.open("wb") as out:
        recorder = subprocess.Popen(
            ["parec", f"--server={server}", f"--device={SINK}.monitor", "--raw", "--format=s16le",
             f"--rate={RATE}", "--channels=1", "--latency-msec=10"], stdout=out)
        try:
            yield
        finally:
            recorder.terminate()
            recorder.wait()


def read_recording(path: Path) -> np.ndarray:
    """The recording's samples, from -1 to 1."""
    return np.frombuffer(path.read_bytes(), dtype="<i2").astype(np.float64) / 32768
