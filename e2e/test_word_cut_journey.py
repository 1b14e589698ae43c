"""Deleting one word from the middle of a read sentence in the real app: the exported sound holds both of
its neighbours whole and none of it, and the joint where it was does not click. Correcting a word into two
aligns them to the sound again, in the correction's one undo step."""

import re
import subprocess
from pathlib import Path

import numpy as np
import pytest

from generated_media import write_wav
from recorded_speech import DATA, RATE, recordings, samples
from test_export_journey import export_through_panel, keep_source_loudness
from ui import answer_file_dialog, click_text, press, select_words, state, wait_for

pytestmark = pytest.mark.skipif(not DATA.is_dir(), reason="the pocketsphinx-testdata package is not installed")
READ = "sense_and_sensibility_01_austen_64kb-0870"
"""'and mister john dashwood had then leisure to consider how much there might be prudently in his power to do for them'"""
DELETED, BEFORE, AFTER = "leisure", "then", "to"
JOINT = 0.005
"""Seconds either side of the joint where its largest sample-to-sample jump is looked for."""
EDGE = 0.01
"""How far a cut may reach into a neighbour: the joint moves to the quietest point within this much of the boundary."""


def plain(word: str) -> str:
    return re.sub(r"[^a-z']", "", word.lower())


def pcm(path: Path) -> np.ndarray:
    done = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-i", str(path), "-ac", "1", "-ar", str(RATE),
                           "-f", "f32le", "-"], capture_output=True, check=True)
    return np.frombuffer(done.stdout, dtype=np.float32)


@pytest.fixture(scope="module")
def read_sentence(tmp_path_factory):
    recording = next(path for path, _ in recordings() if path.stem == READ)
    silence = np.zeros(RATE // 2, dtype=np.float32)
    return write_wav(tmp_path_factory.mktemp("read") / "read.wav", np.concatenate((silence, samples(recording), silence)) * 32767, RATE)


def test_deleting_a_word_mid_sentence_leaves_its_neighbours_whole_and_no_click(app, backend_service, read_sentence, transcribe,
                                                                            tmp_path):
    click_text(app, "button", "Open File")
    answer_file_dialog("Open File", str(read_sentence))
    words = wait_for(lambda: (s := state(app, "words", "isTranscribing")) and not s["isTranscribing"] and s["words"],
                     timeout=300, what="the transcript")
    texts = [plain(w["word"]) for w in words]
    index = texts.index(DELETED)
    assert (texts[index - 1], texts[index + 1]) == (BEFORE, AFTER)
    before, deleted = words[index - 1], words[index]
    assert before["end"] == deleted["start"], "no pause parts the deleted word from the one before it"

    select_words(app, index, index)
    press(app, "Delete")
    [cut] = wait_for(lambda: state(app, "cutRanges")["cutRanges"], what="the cut")
    # The cut is the word, its joints moved at most a few milliseconds to where the sound is quietest.
    assert cut["start"] == pytest.approx(deleted["start"], abs=EDGE) and cut["end"] == pytest.approx(deleted["end"], abs=0.04)

    output = tmp_path / "without.wav"
    keep_source_loudness(app)
    export_through_panel(app, output)
    heard = [plain(w["word"]) for w in transcribe(output)]
    assert DELETED not in heard
    # Right beside a joint a recogniser may hear "then" as "them" even from a plain cut of the source:
    # the word in its place counts as heard, and that its sound is whole the samples below show.
    position = heard.index("had") + 1
    assert heard[position] in (BEFORE, "them") and heard[position + 1:position + 3] == [AFTER, "consider"], heard

    source, edited = pcm(read_sentence), pcm(output)
    joint = round(cut["start"] * RATE)
    # Everything before the joint is the source's, unchanged but for the short fade into it.
    fade = round(0.005 * RATE)
    assert np.abs(edited[:joint - fade] - source[:joint - fade]).max() < 1e-3, f"'{BEFORE}' is kept whole"
    # And everything after it is the source's from the cut's end on.
    rest = round(cut["end"] * RATE)
    length = min(len(edited) - joint, len(source) - rest) - fade
    assert np.abs(edited[joint + fade:joint + length] - source[rest + fade:rest + length]).max() < 1e-3, f"'{AFTER}' is kept whole"
    speech_jumps = np.abs(np.diff(source[round(0.5 * RATE):-round(0.5 * RATE)]))
    joint_jumps = np.abs(np.diff(edited[joint - round(JOINT * RATE):joint + round(JOINT * RATE)]))
    assert joint_jumps.max() <= speech_jumps.max(), "the joint clicks no more than the speech itself"


def test_a_word_corrected_into_two_is_aligned_again_and_one_undo_takes_the_correction_back(app, backend_service, read_sentence):
    click_text(app, "button", "Open File")
    answer_file_dialog("Open File", str(read_sentence))
    words = wait_for(lambda: (s := state(app, "words", "isTranscribing")) and not s["isTranscribing"] and s["words"],
                     timeout=300, what="the transcript")
    index = [plain(w["word"]) for w in words].index("dashwood")
    app.execute("document.querySelector(`.word[data-index='${arguments[0]}']`)"
                ".dispatchEvent(new MouseEvent('dblclick', {bubbles: true, cancelable: true, view: window}))", index)
    editor = next(iter(app.command("POST", "/element", {"using": "css selector", "value": ".word-editor"}).values()))
    # What is typed takes the place of the word's whole text, selected as a person would.
    app.execute("document.querySelector('.word-editor').select()")
    app.command("POST", f"/element/{editor}/value", {"text": "dash wood"})
    press(app, "Enter")

    # The service aligns the two words and their neighbours to the sound: the words touch where the aligner
    # heard one end and the other begin, between their neighbours, whose shared edges move with them.
    split = wait_for(lambda: (now := state(app, "words")["words"]) and len(now) == len(words) + 1 and now, what="the words aligned again")
    dash, wood = split[index], split[index + 1]
    assert (dash["word"], wood["word"]) == ("dash", "wood")
    before, after = split[index - 1], split[index + 2]
    assert before["end"] <= dash["start"] < dash["end"] == wood["start"] < wood["end"] <= after["start"]
    assert abs(dash["start"] - words[index]["start"]) < 0.1 and abs(wood["end"] - words[index]["end"]) < 0.1
    assert not dash.get("unaligned") and not wood.get("unaligned")

    press(app, "Control", "z")
    wait_for(lambda: state(app, "words")["words"] == words, what="one undo to take back the correction with its new edges")
