"""The recognition models a podcaster may choose, side by side on two cores: word error rate and
real-time factor of tiny, base and small on real recorded speech (pocketsphinx-testdata's sentences
read from a novel and its short spoken card names, each read in turn four times in one file: all of
them with the short pauses of someone talking on, the sentences alone and the card names alone with
the longer pauses of a talk),
each model fetched and converted through the shipped path and run through the shipped transcription,
in alternating rounds; and, as no package ships real speech of other voices or with hesitations, the
word error rate on a voice unlike any the models learnt from (espeak-ng's) and how many hesitations of
it each keeps as words, which filler removal needs."""

import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path[:0] = [str(ROOT / "backend"), str(ROOT / "backend" / "tests")]

from engine.speech.models import DEFAULT, model_of, obtain_model  # noqa: E402
from recorded_speech import in_turn, plain_words, word_error_rate  # noqa: E402
from scratch import scratch_folder  # noqa: E402

MODELS = ("tiny", "base", "small")
CORES = "0,1"
ROUNDS = 2
TURNS = 4
"""Times each set is read in one file: every sentence heard after different pauses and neighbours."""
# One transcription in a process of its own pinned to two cores, as a two-core machine runs it: the
# model is loaded first, then the run is timed.
RUN = """
import sys, time
from engine.speech.recognition import Recogniser
from engine.speech.transcription import TranscriptionRun
model = Recogniser(sys.argv[1])
began = time.perf_counter()
words = TranscriptionRun(model).transcribe(sys.argv[2]).words
print(time.perf_counter() - began)
print(" ".join(w.word for w in words))
"""


def run(model: str, media: Path) -> tuple[float, str]:
    done = subprocess.run(["taskset", "-c", CORES, sys.executable, "-c", RUN, model, str(media)], capture_output=True, text=True,
                          check=True, env={"PYTHONPATH": str(ROOT / "backend"), "PATH": "/usr/bin:/bin", "HOME": str(Path.home())})
    took, heard = done.stdout.splitlines()[:2]
    return float(took), heard


SETS = {"talking on": (("librivox", "cards"), (0.2, 0.5)), "sentences": (("librivox",), (0.4, 3.0)),
        "short phrases": (("cards",), (0.4, 3.0))}
"""Each set's recordings and the shortest and longest pause between two of them, in seconds."""
UNFAMILIAR = ("Good morning everyone. The yellow bananas are ripe. Thank you for listening. So, um, I was thinking that, uh, "
              "we could start the meeting now. Um, the budget is, uh, ready. Well, uh, I mean, um, we should wait for Anna.")
HESITATIONS = ("um", "uh")


def unfamiliar_voice(model: str, folder: Path) -> tuple[float, int]:
    """The word error rate on espeak-ng's voice, and the hesitations kept."""
    from engine.speech.recognition import Recogniser
    from engine.speech.transcription import TranscriptionRun

    speech = folder / "unfamiliar.wav"
    subprocess.run(["espeak-ng", "-v", "en-us", "-s", "150", "-w", str(speech), UNFAMILIAR], check=True)
    heard = " ".join(w.word for w in TranscriptionRun(Recogniser(model)).transcribe(speech).words)
    return word_error_rate(UNFAMILIAR, heard), sum(word in HESITATIONS for word in plain_words(heard))


def main() -> None:
    for model in MODELS:
        obtain_model(model)
    with scratch_folder() as folder:
        media = {name: in_turn(folder / f"{name}.wav", folders, TURNS, pauses) for name, (folders, pauses) in SETS.items()}
        timings: dict[str, list[float]] = {model: [] for model in MODELS}
        heard: dict[tuple[str, str], str] = {}
        for _ in range(ROUNDS):
            for model in MODELS:
                took = 0.0
                for name, (path, _, _) in media.items():
                    spent, heard[model, name] = run(model, path)
                    took += spent
                timings[model].append(took)
        voice = {model: unfamiliar_voice(model, folder) for model in MODELS}
    length = sum(seconds for _, seconds, _ in media.values())
    baseline = min(timings[DEFAULT])
    words = ", ".join(f"{len(said.split())} words of {name}" for name, (_, _, said) in media.items())
    slips = ", ".join(f"{TURNS / len(media[name][2].split()):.3f} of {name}" for name in ("talking on", "sentences"))
    print(f"(the sentences' text keeps the reader's slip \"a more a amiable\", which no model writes: {slips})")
    print(f"recognition models on real speech ({words}; {length:.0f} s), cores {CORES}, best of {ROUNDS} alternating rounds, "
          f"ratio against the default ({DEFAULT}):")
    said = sum(word in HESITATIONS for word in plain_words(UNFAMILIAR))
    print(f"  {'model':<6} {'size':>8} " + " ".join(f"{'WER ' + name:>18}" for name in SETS)
          + f" {'real-time factor':>17} {'ratio':>7} {'WER espeak-ng':>14} {'hesitations':>12}")
    for model in MODELS:
        took = min(timings[model])
        errors = [word_error_rate(said, heard[model, name]) for name, (_, _, said) in media.items()]
        print(f"  {model:<6} {model_of(model).size:>8} " + " ".join(f"{error:>18.3f}" for error in errors)
              + f" {took / length:>17.3f} {took / baseline:>6.2f}x {voice[model][0]:>14.3f} {voice[model][1]:>7} of {said}")


if __name__ == "__main__":
    main()
