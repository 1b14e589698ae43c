"""The local language models side by side on two cores: converting each from its checkpoint (through
the shipped path, the checkpoint fetched into the hub cache first), its size, how fast it reads and
writes, how well it ranks passages of a podcast as a listener would (computing in float32, as shipped,
and in int8), and its clip suggestions on ten minutes of real recognised speech, with their titles."""

import json
import subprocess
import sys
from itertools import product
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path[:0] = [str(ROOT), str(ROOT / "backend"), str(ROOT / "backend" / "tests")]

from engine.ai import language_models, llama_conversion  # noqa: E402
from engine.models.checkpoints import checkpoint_files  # noqa: E402
from engine.models.conversion import hub_checkpoint  # noqa: E402
from engine.models.hub import hub_cache  # noqa: E402
from engine.models.inventory import tree_size  # noqa: E402
from recorded_speech import recognised_talk  # noqa: E402
from scratch import scratch_folder  # noqa: E402

CORES = "0,1"
PASSAGES = Path(__file__).with_name("podcast_passages.json")
"""A podcast episode written for this benchmark in its passages, each marked as a listener would: a
story, a lesson, a surprising fact or an answer engages; housekeeping, sponsor reads and credits do not."""

CONVERT = """
import json, sys, time
from pathlib import Path
from engine.ai.language_models import obtain_model
from engine.models.places import Places
began = time.perf_counter()
folder = obtain_model(sys.argv[1], Places(Path(sys.argv[2]), Path(sys.argv[3])))
print(json.dumps({"seconds": time.perf_counter() - began, "folder": str(folder)}))
"""

MEASURE = """
import json, sys, time
from pathlib import Path
from engine.ai import local_clips, local_model
from engine.ai.sentences import Word
folder, talk, passages = Path(sys.argv[1]), json.loads(Path(sys.argv[2]).read_text()), json.loads(Path(sys.argv[3]).read_text())
began = time.perf_counter()
model = local_model.LocalModel(folder)
loaded = time.perf_counter() - began

questions = [f"Passage: {p['text']}\\n\\n{local_clips.QUESTION}" for p in passages]
read = sum(len(model._prompt(local_clips.SYSTEM_PROMPT, q, "")) for q in questions)
began = time.perf_counter()
odds = {"float32": model.yes_odds(local_clips.SYSTEM_PROMPT, questions)}
reading = read / (time.perf_counter() - began)
local_model.COMPUTE_TYPE = "int8"
odds["int8"] = local_model.LocalModel(folder).yes_odds(local_clips.SYSTEM_PROMPT, questions)

began = time.perf_counter()
story = model.answer("You are a helpful assistant.", "Tell a short story about a baker who forgot to open the oven's vent.")
writing = len(model._tokenizer.encode(story, add_special_tokens=False).ids) / (time.perf_counter() - began)

words = [Word(w["word"], w["start"], w["end"]) for w in talk]
began = time.perf_counter()
try:
    clips = [[c.title, c.start, c.end] for c in local_clips.suggest(words, model)]
except Exception as failure:
    clips = str(failure)
print(json.dumps({"load": loaded, "reading": reading, "writing": writing, "odds": odds, "clips": clips,
                  "clips_seconds": time.perf_counter() - began}))
"""


def pinned(code: str, *args: str) -> dict:
    done = subprocess.run(["taskset", "-c", CORES, sys.executable, "-c", code, *args], capture_output=True, text=True, check=True,
                          env={"PYTHONPATH": str(ROOT / "backend"), "PATH": "/usr/bin:/bin", "HOME": str(Path.home())})
    return json.loads(done.stdout.splitlines()[-1])


def ranked_right(odds: list[float], engaging: list[bool]) -> float:
    """The share of (engaging, dull) pairs of passages the model ranks the listener's way."""
    pairs = [(a, b) for a, b in product(range(len(odds)), repeat=2) if engaging[a] and not engaging[b]]
    return sum(odds[a] > odds[b] for a, b in pairs) / len(pairs)


def main() -> None:
    from engine.speech.models import DEFAULT as RECOGNITION_MODEL
    from engine.speech.recognition import Recogniser
    from engine.speech.transcription import TranscriptionRun

    engaging = [p["engaging"] for p in json.loads(PASSAGES.read_text())]
    hub = hub_cache()
    recogniser = Recogniser(RECOGNITION_MODEL)
    talk = recognised_talk(10, lambda path: [w.as_record() for w in TranscriptionRun(recogniser).transcribe(path).words])
    rows = {}
    with scratch_folder() as folder:
        (folder / "talk.json").write_text(json.dumps(talk))
        for model in language_models.CATALOGUE:
            snapshot, _ = hub_checkpoint(model.repository, lambda listed: checkpoint_files(listed, llama_conversion.SOURCE_FILES),
                                         llama_conversion.is_checkpoint, hub, lambda stage, done, total: None)
            converted = pinned(CONVERT, model.name, str(hub), str(folder / "models"))
            measured = pinned(MEASURE, converted["folder"], str(folder / "talk.json"), str(PASSAGES))
            rows[model.name] = {**measured, "convert": converted["seconds"], "size": tree_size(Path(converted["folder"])),
                                "checkpoint": tree_size(snapshot)}
    base = rows[language_models.DEFAULT]
    print(f"local language models on cores {CORES} (ratio against the default, {language_models.DEFAULT}); "
          f"passages ranked right: share of {sum(engaging)} engaging x {len(engaging) - sum(engaging)} dull pairs in order")
    print(f"  {'model':<22} {'checkpoint':>10} {'stored':>7} {'convert':>8} {'load':>6} {'read tok/s':>11} {'write tok/s':>12} "
          f"{'10-min clips':>13} {'ranked float32':>15} {'ranked int8':>12}")
    for name, row in rows.items():
        print(f"  {name:<22} {row['checkpoint'] / 2**20:>8.0f}MB {row['size'] / 2**20:>5.0f}MB {row['convert']:>7.1f}s "
              f"{row['load']:>5.1f}s {row['reading']:>6.0f} ({row['reading'] / base['reading']:.1f}x) "
              f"{row['writing']:>6.1f} ({row['writing'] / base['writing']:.1f}x) "
              f"{row['clips_seconds']:>6.1f}s ({row['clips_seconds'] / base['clips_seconds']:.2f}x) "
              f"{ranked_right(row['odds']['float32'], engaging):>15.2f} {ranked_right(row['odds']['int8'], engaging):>12.2f}")
    for name, row in rows.items():
        clips = row["clips"]
        shown = "; ".join(f"{start:.0f}-{end:.0f} s \"{title}\"" for title, start, end in clips) if isinstance(clips, list) else clips
        print(f"  clips of {name} on ten minutes of real speech: {shown}")


if __name__ == "__main__":
    main()
