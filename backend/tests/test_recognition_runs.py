"""Whole transcriptions of real recorded speech: the same every run and on any number of cores, nothing
lost or doubled where decoding pieces meet or at the end of the file, edges on the sound, and a stopped
run that continues."""

import json
import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

from engine.speech.checkpoints import KEPT_RUNS, Checkpoints, Piece
from engine.speech.envelope import levels, sound_threshold
from engine.speech.recognition import Decoding, recogniser
from engine.speech.speaker_pass import with_voices_when_several
from engine.speech.transcript import Word
from engine.speech.transcription import TranscriptionRun, checkpoint_key, finished_share
from generated_media import write_wav
from recorded_speech import DATA, RATE, placed, plain_words, recordings, samples, word_error_rate
from test_support.recorded_talk import recorded_talk

ROOT = Path(__file__).resolve().parents[2]
pytestmark = pytest.mark.skipif(not DATA.is_dir(), reason="the pocketsphinx-testdata package is not installed")
SPANNING = "had he married a more a amiable woman he might have been made still more respectable than he was"
# Runs a script on one core from its first line, so that every library it loads sizes its thread pools for that core.
ON_ONE_CORE = ("import os, runpy, sys; os.sched_setaffinity(0, {min(os.sched_getaffinity(0))}); "
               "sys.argv = sys.argv[1:]; runpy.run_path(sys.argv[0], run_name='__main__')")


def ending_on_sound(audio: np.ndarray) -> np.ndarray:
    frame_levels = levels(audio, RATE, 0.01)
    last = np.flatnonzero(frame_levels >= sound_threshold(frame_levels))[-1]
    return audio[: (last + 1) * RATE // 100]


@pytest.fixture(scope="module")
def across_the_window(tmp_path_factory):
    """Read sentences parted by short pauses, one running from 25 s to 31 s, the last one ending with the file."""
    said = dict((path.stem, (path, text)) for path, text in recordings())
    order = ["sense_and_sensibility_01_austen_64kb-0870", "sense_and_sensibility_01_austen_64kb-0880",
             "sense_and_sensibility_01_austen_64kb-0890", "005", "001", "002", "003",
             "sense_and_sensibility_01_austen_64kb-0920", "sense_and_sensibility_01_austen_64kb-0930"]
    pause = np.zeros(int(0.3 * RATE), dtype=np.float32)
    pieces = [part for name in order for part in (samples(said[name][0]), pause)][:-1]
    pieces[-1] = ending_on_sound(pieces[-1])
    audio = np.concatenate(pieces)
    spanning = sum(len(p) for p in pieces[:14]) / RATE
    assert spanning < 29 < spanning + 5
    path = write_wav(tmp_path_factory.mktemp("window") / "read.wav", audio * 32767, RATE)
    return path, " ".join(said[name][1] for name in order)


@pytest.fixture(scope="module")
def whole_run(across_the_window):
    return TranscriptionRun(recogniser("base")).transcribe(across_the_window[0])


@pytest.fixture(scope="module")
def script_answer(across_the_window, whole_run):
    """What the script answers for the whole run: the sentences and the card names are read by two people,
    so its words name their speakers."""
    return with_voices_when_several(across_the_window[0], whole_run.as_record())


@pytest.fixture
def shipped_model(monkeypatch):
    """The model's hub for scripts given a cache folder of their own."""
    # Set for one test only: a hub folder left in the environment would hide the end-to-end tests' own.
    monkeypatch.setenv("HF_HOME", os.environ.get("HF_HOME", str(Path.home() / ".cache" / "huggingface")))


def test_a_sentence_across_the_window_keeps_every_word_once_and_the_last_word_is_there(across_the_window, whole_run):
    path, said = across_the_window
    heard = " ".join(w.word for w in whole_run.words)
    assert word_error_rate(said, heard) <= 0.1, heard
    words = plain_words(heard)
    for word in ("married", "amiable", "respectable", "still", "woman"):
        assert words.count(word) == plain_words(said).count(word), heard
    assert words[-1] == "himself"
    assert [w.start for w in whole_run.words] == sorted(w.start for w in whole_run.words)
    assert all(w.start <= w.end for w in whole_run.words)


def test_five_runs_give_the_same_transcript():
    said = [path for path, _ in recordings() if path.stem.endswith(("0880", "0890"))]
    audio = np.concatenate([samples(path) for path in said])
    path = write_wav(Path(os.environ.get("TMPDIR", "/tmp")) / f"five-runs-{os.getpid()}.wav", audio * 32767, RATE)
    try:
        runs = [TranscriptionRun(recogniser("base")).transcribe(path).as_record() for _ in range(5)]
    finally:
        path.unlink()
    assert all(run == runs[0] for run in runs[1:])
    assert "ill-disposed" in [w["word"].strip(".,") for w in runs[0]["words"]]


def test_word_edges_of_placed_recorded_words_are_within_20_ms(tmp_path):
    path, truths, _ = placed(tmp_path / "placed.wav")
    words = TranscriptionRun(recogniser("base")).transcribe(path).words
    starts, ends, missed = [], [], []
    for start, end in truths:
        inside = [w for w in words if start - 0.3 <= (w.start + w.end) / 2 <= end + 0.3]
        if not inside:
            missed.append(start)
            continue
        starts.append(abs(inside[0].start - start))
        ends.append(abs(inside[-1].end - end))
    # One stretch is a breath of 0.16 s after a sentence, which holds no word.
    assert len(missed) <= 1, f"nothing recognised at {missed}"
    assert np.median(starts) <= 0.02 and np.median(ends) <= 0.02
    assert np.percentile(starts, 95) <= 0.05 and np.percentile(ends, 95) <= 0.05
    # No word starts in the digital silence before the first one.
    assert words[0].start >= truths[0][0] - 0.005


def run_script(media: Path, cache: Path, one_core: bool = False) -> tuple[list[dict], dict | None]:
    """Runs transcribe.py reading its progress lines."""
    read, write = os.pipe()
    env = {**os.environ, "XDG_CACHE_HOME": str(cache), "QUILLCUT_PROGRESS_FD": str(write)}
    script = [str(ROOT / "transcribe.py"), str(media), "base"]
    process = subprocess.Popen([sys.executable, *(["-c", ON_ONE_CORE] if one_core else []), *script], env=env, pass_fds=(write,),
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as progress:
        lines = [json.loads(line) for line in progress]
    out, _ = process.communicate()
    return lines, (json.loads(out) if process.returncode == 0 else None)


class Stopped(Exception):
    pass


def test_a_stopped_run_continues_from_its_last_batch_with_the_same_words(tmp_path):
    talk = recorded_talk(4)
    whole = TranscriptionRun(recogniser("base")).transcribe(talk).as_record()
    store = Checkpoints(tmp_path)

    def stop_at_the_first_words(progress):
        if progress.words:
            raise Stopped

    with pytest.raises(Stopped):
        TranscriptionRun(recogniser("base"), store, stop_at_the_first_words).transcribe(talk)
    # The first batch is kept whole, and nothing after it: the batch beside it had not been reported.
    kept = store.finished(checkpoint_key(talk, "base"))
    assert len(kept) == Decoding().batch_size and not kept[-1].last
    reported = []
    again = TranscriptionRun(recogniser("base"), store, reported.append).transcribe(talk)
    # It starts where the first run stopped, with the words that run kept, and moves on to the end.
    assert reported[0].done == kept[-1].end / RATE and list(reported[0].words) == [w for piece in kept for w in piece.words]
    assert [p.done for p in reported] == sorted(p.done for p in reported)
    # The MP3's container counts its encoder's padding too.
    assert reported[-1].done == pytest.approx(reported[-1].duration, abs=0.1)
    assert again.as_record() == whole


@pytest.mark.skipif(len(os.sched_getaffinity(0)) < 2, reason="this process may use only one core")
def test_a_run_on_one_core_gives_the_transcript_of_a_run_on_all_of_them(across_the_window, script_answer, tmp_path, shipped_model):
    # Numeric libraries share work out over as many threads as the process has cores, and each way of
    # sharing rounds differently: once that changed words, times and confidences from machine to machine.
    # On one core the recogniser also runs one pass at a time on one thread, where on many it runs several.
    lines, result = run_script(across_the_window[0], tmp_path, one_core=True)
    assert result == script_answer
    assert len({word["speaker"] for word in result["words"]}) > 1
    # The set-up's model is on the machine: nothing claims a download.
    assert [line["stage"] for line in lines][:2] == ["loading", "transcribing"] and "downloading" not in [line["stage"] for line in lines]


def test_checkpoints_keep_the_whole_lines_of_a_run_killed_while_writing(tmp_path):
    store = Checkpoints(tmp_path)
    store.add("run", [Piece(100, "en", (Word("one", 0.0, 0.5, 0.9),)), Piece(150, "en", ())])
    with (tmp_path / "run.jsonl").open("a") as file:
        file.write('[{"end": 200, "language": "en", "words": []}, {"end": 250, "lang')
    assert [p.end for p in store.finished("run")] == [100, 150]
    store.add("run", [Piece(300, "en", ())])
    assert [p.end for p in store.finished("run")] == [100, 150, 300]


def test_pruning_runs_tolerates_a_run_removed_by_another_process(tmp_path, monkeypatch):
    store = Checkpoints(tmp_path)
    for n in range(KEPT_RUNS + 2):
        store.add(f"run{n}", [Piece(n, "en", ())])
    listed = Path.glob
    # Another transcription pruning the same folder removes a run between our listing and our look at it.
    monkeypatch.setattr(Path, "glob", lambda self, pattern: [*listed(self, pattern), self / "gone.jsonl"])
    store.add("latest", [Piece(1, "en", ())])
    assert len(list(listed(tmp_path, "*.jsonl"))) == KEPT_RUNS and store.finished("latest")


@pytest.mark.parametrize(("pieces", "share"), [
    ([], 0.0),
    ([Piece(RATE, "en", ())], 0.5),
    # A container can say the file is longer than its sound: a run is whole only once it said it ended.
    ([Piece(2 * RATE, "en", ())], 0.999),
    ([Piece(RATE, "en", ()), Piece(int(1.9 * RATE), "en", (), last=True)], 1.0),
])
def test_the_share_a_file_s_checkpoints_hold(tmp_path, pieces, share):
    media = write_wav(tmp_path / "two.wav", np.zeros(2 * RATE), RATE)
    store = Checkpoints(tmp_path / "runs")
    store.add(checkpoint_key(media, "base"), pieces)
    assert finished_share(store, media, "base") == pytest.approx(share)
    assert finished_share(store, media, "tiny.en") == 0.0
    store.discard(checkpoint_key(media, "base"))
    assert finished_share(store, media, "base") == 0.0
