"""The batch command over a folder of real recordings: outputs, a bad file, reruns, whole-or-nothing files and Ctrl+C."""

import json
import os
import signal
import subprocess
import threading
from pathlib import Path

import pytest

from batch.options import BatchOptions, ExportOptions
from batch.pipeline import STATE_FOLDER, FileTask, process, targets
from batch_media import recordings
from engine.base.errors import EngineError
from engine.edit.spans import Span, kept_spans
from generated_media import probe_duration
from test_support.waiting import wait_for

BACKEND = Path(__file__).resolve().parents[1]
BATCH = BACKEND.parent / ".venv" / "bin" / "quillcut-batch"
# The command runs this tree's code, wherever the environment's installed copy points.
ENVIRONMENT = {**os.environ, "PYTHONPATH": str(BACKEND)}
TALKS = {"first": ["So we start now.", "The plan is ready."], "second": ["Hello there.", "This is the second talk."]}


@pytest.fixture(scope="module")
def talks(tmp_path_factory):
    folder = tmp_path_factory.mktemp("archive") / "talks"
    return folder, recordings(folder, TALKS)


def _batch(*arguments, **options) -> subprocess.CompletedProcess:
    return subprocess.run([str(BATCH), *map(str, arguments)], capture_output=True, text=True, timeout=600, env=ENVIRONMENT,
                          **options)


def _rows(stdout: str) -> dict[str, list[str]]:
    """The summary table's rows by file: result and the outputs or the reason."""
    lines = stdout.splitlines()[2:-1]
    return {line.split()[0]: [line.split()[1], line.split("  ")[-1].strip()] for line in lines}


def _work_folders(output: Path) -> list[Path]:
    return list((output / STATE_FOLDER).glob("work-*"))


def test_a_folder_becomes_projects_transcripts_exports_and_captions(talks, tmp_path):
    folder, pauses = talks
    output = tmp_path / "out"
    done = _batch(folder, "--output", output, "--model", "tiny.en", "--trim-pauses", "--buffer-before-ms", "0",
                  "--buffer-after-ms", "0", "--export", "wav", "--captions", "srt,vtt", "--workers", "2")
    assert done.returncode == 1, done.stderr
    rows = _rows(done.stdout)
    assert rows["first"] == ["done", "first.ruro, first.txt, first_edited.wav, first.srt, first.vtt"]
    assert rows["second"][0] == "done"
    assert rows["broken"][0] == "FAILED" and "broken.mp3" in rows["broken"][1]
    assert done.stdout.splitlines()[-1] == "2 done, 1 failed"
    assert not _work_folders(output) and not list(output.glob("broken*"))

    project = json.loads((output / "first.ruro").read_text())
    assert project["videoPath"] == str(folder / "first.wav")
    (group,) = project["silenceTrimGroups"]
    ((start, end),) = pauses["first"]
    (pause,) = group["sourceRanges"]
    assert pause["start"] == pytest.approx(start, abs=0.02) and pause["end"] == pytest.approx(end, abs=0.02)
    # The export keeps exactly the media less the cuts, as the editor would play it.
    source = probe_duration(folder / "first.wav")
    kept = kept_spans([Span(c["start"], c["end"]) for c in project["cutRanges"]], source)
    assert probe_duration(output / "first_edited.wav") == pytest.approx(sum(s.end - s.start for s in kept), abs=0.03)
    text = (output / "first.txt").read_text()
    assert text == " ".join(w["word"] for w in project["words"]) and "plan" in text.lower()
    assert (output / "first.vtt").read_text().startswith("WEBVTT\n\n00:00:00.")

    # A rerun skips what is finished; other options make the files again.
    stamps = {path: path.stat().st_mtime_ns for path in output.glob("first*")}
    again = _batch(folder / "first.wav", "--output", output, "--model", "tiny.en", "--trim-pauses", "--buffer-before-ms", "0",
                   "--buffer-after-ms", "0", "--export", "wav", "--captions", "srt,vtt")
    assert _rows(again.stdout)["first"][0] == "skipped"
    assert {path: path.stat().st_mtime_ns for path in output.glob("first*")} == stamps
    other = _batch(folder / "first.wav", "--output", output, "--model", "tiny.en")
    assert _rows(other.stdout)["first"] == ["done", "first.ruro, first.txt"]


@pytest.mark.parametrize(("arguments", "message"), [
    (["--captions", "ass"], "unknown caption format 'ass'"),
    (["--burn-captions", "--export", "wav"], "--burn-captions needs --export with a video format"),
    (["--export", "avi"], "argument --export: invalid choice"),
    (["--trim-pauses", "--min-pause-ms", "0"], "--min-pause-ms must be above 0"),
])
def test_options_that_cannot_work_are_refused_before_any_work(talks, tmp_path, arguments, message):
    refused = _batch(talks[0], "--output", tmp_path / "out", *arguments)
    assert refused.returncode == 2
    assert message in refused.stderr
    assert not (tmp_path / "out").exists()


def test_a_file_that_fails_late_leaves_its_earlier_outputs_as_they_were(talks, tmp_path, monkeypatch):
    folder, _ = talks
    task = FileTask(folder / "second.wav", Path("second"), tmp_path, BatchOptions(model="tiny.en"))
    for path in targets(task).values():
        path.write_text("earlier")
    words = [{"word": "Hello", "start": 0.1, "end": 0.5, "confidence": 0.9}]
    monkeypatch.setattr("batch.pipeline.transcribe", lambda *args: {"words": words, "segments": [], "language": "en"})

    def failing_export(job, progress):
        job.output.write_bytes(b"half a file")
        raise EngineError("ffmpeg failed: disk full")

    monkeypatch.setattr("batch.pipeline.export", failing_export)
    failing = FileTask(task.source, task.name, tmp_path, BatchOptions(model="tiny.en", export=ExportOptions(format="wav")))
    outcome = process(failing)
    assert (outcome.status, outcome.detail) == ("failed", "ffmpeg failed: disk full")
    assert sorted(p.name for p in tmp_path.iterdir()) == [STATE_FOLDER, "second.ruro", "second.txt"]
    assert all(path.read_text() == "earlier" for path in targets(task).values())
    assert not list((tmp_path / STATE_FOLDER).iterdir())


def _worker(batch: int) -> int:
    """The batch's one worker process (its other child keeps track of shared resources)."""
    def found() -> int | None:
        for stat in Path("/proc").glob("[0-9]*/stat"):
            try:
                parent = int(stat.read_text().rsplit(")", 1)[1].split()[1])
                command = (stat.parent / "cmdline").read_bytes()
            except (OSError, IndexError, ValueError):
                continue
            if parent == batch and b"spawn_main" in command:
                return int(stat.parent.name)
        return None
    return wait_for(found, what="the batch's worker")


@pytest.mark.parametrize("interrupted", ["process group", "worker first"])
def test_ctrl_c_stops_cleanly_begins_no_other_file_and_a_rerun_finishes_the_rest(tmp_path, interrupted):
    folder = tmp_path / "long talks"
    phrases = ["This is a longer recording.", "It goes on for a while.", "So that the batch is busy.", "And then it ends."]
    recordings(folder, {f"talk{n}": phrases for n in range(3)})
    (folder / "broken.mp3").unlink()
    output = tmp_path / "out"
    command = [str(BATCH), str(folder), "--output", str(output), "--model", "tiny.en", "--workers", "1", "--export", "wav"]
    # As a terminal does, Ctrl+C goes to the whole process group.
    running = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True, env=ENVIRONMENT)
    seen, printed = bytearray(), bytearray()

    def read(stream, into: bytearray) -> None:
        while chunk := stream.read1(4096):
            into.extend(chunk)

    readers = [threading.Thread(target=read, args=pair, daemon=True) for pair in ((running.stderr, seen), (running.stdout, printed))]
    for reader in readers:
        reader.start()

    def told() -> str:
        return seen.decode(errors="replace")

    def transcribing() -> bool:
        assert running.poll() is None, told()
        return b"(transcribing)" in seen

    try:
        wait_for(transcribing, timeout=300, every=0.05, what=lambda: f"the batch to transcribe; it said: {told()}")
        if interrupted == "process group":
            os.killpg(running.pid, signal.SIGINT)
        else:
            # Ctrl+C reaches every process at once, and a busy machine may run the worker's share of
            # it well before the batch's own: the worker alone must not go on to the next file.
            os.kill(_worker(running.pid), signal.SIGINT)
        wait_for(lambda: running.poll() is not None, timeout=120, what=lambda: f"the batch to stop at Ctrl+C; it said: {told()}")
    finally:
        if running.poll() is None:
            os.killpg(running.pid, signal.SIGKILL)
            running.wait()
    for reader in readers:
        reader.join(timeout=10)
    stdout = printed.decode()
    assert running.returncode == 130, stdout
    assert b"Run the same command again to continue" in seen
    assert _rows(stdout) == {
        "talk0": ["stopped", "stopped by Ctrl+C"], "talk1": ["stopped", "not started"], "talk2": ["stopped", "not started"]}
    assert not _work_folders(output)
    # Every file has all its outputs or none.
    for n in range(3):
        made = {path.name for path in output.glob(f"talk{n}*")}
        assert made in (set(), {f"talk{n}.ruro", f"talk{n}.txt", f"talk{n}_edited.wav"})

    finished = subprocess.run(command, capture_output=True, text=True, timeout=600, env=ENVIRONMENT)
    assert finished.returncode == 0, finished.stdout + finished.stderr
    assert {row[0] for row in _rows(finished.stdout).values()} <= {"done", "skipped"}
    assert len(list(output.glob("talk*_edited.wav"))) == 3


def test_fillers_and_custom_words_are_cut_offline(talks, tmp_path, monkeypatch):
    folder, _ = talks
    words = [{"word": w, "start": s, "end": s + 0.3, "confidence": 0.9}
             for w, s in [("So,", 0.1), ("um,", 0.5), ("we", 0.9), ("we", 1.3), ("okay", 1.7), ("start.", 2.1)]]
    monkeypatch.setattr("batch.pipeline.transcribe", lambda *args: {"words": words, "segments": [], "language": "en"})
    task = FileTask(folder / "first.wav", Path("first"), tmp_path,
                    BatchOptions(model="tiny.en", remove_fillers=True, filler_words="okay", captions=("srt",)))
    assert process(task).status == "done"
    project = json.loads((tmp_path / "first.ruro").read_text())
    assert [t for c in project["cutRanges"] for t in (c["start"], c["end"])] == pytest.approx([0.5, 0.8, 0.9, 1.2, 1.7, 2.0])
    assert (tmp_path / "first.txt").read_text() == "So, we start."
    # Timed to the edited media: the three cuts take 0.9 s out before "start.".
    assert (tmp_path / "first.srt").read_text() == "1\n00:00:00,100 --> 00:00:01,500\nSo, we start.\n"
