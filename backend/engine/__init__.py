"""Quillcut's processing engine, shared by the processing scripts and the processing service."""

import os

# The recogniser's threads sleep while they wait for each other instead of spinning: on a busy
# machine a spinning thread takes the processor from the one it waits for, and two transcriptions
# beside a busy loop on every core took 63 s instead of 10. The threading runtime reads this as it
# loads, so it is set before any module of the engine loads the recogniser; a value the user set stays.
os.environ.setdefault("OMP_WAIT_POLICY", "PASSIVE")
