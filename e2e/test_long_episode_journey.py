"""A long episode in the real window, three times in a row: opened through File > Open File and played while
it is transcribed, then edited (words cut and the cut undone, a mute zone, a seek, the transcript scrolled end to
end, the timeline zoomed). The interface must never crash or reload, and its web process's memory must level
off instead of growing with the transcript.

`make test` runs it on a few minutes of real speech; `make soak` on an hour (QUILLCUT_SOAK_MINUTES=60).
"""

import os
import shutil
import time

import pytest

from recorded_speech import DATA
from test_support.process_usage import WebProcessWatch, web_processes
from test_support.recorded_talk import recorded_talk
from ui import TIMELINE_SHOWN, answer_file_dialog, click_text, dialog, press, select_words, state, wait_for

pytestmark = pytest.mark.skipif(not DATA.is_dir(), reason="the pocketsphinx-testdata package is not installed")

MINUTES = float(os.environ.get("QUILLCUT_SOAK_MINUTES", "3"))
ROUNDS = 3
# The last third of the run may hold this much more than the middle third: each file opened takes its own
# step (its media and waveform arrive before the last one's are collected) and a heap settles in steps. Seen:
# up to 8.7 % for three rounds of three minutes, where those steps weigh most.
MEMORY_MARGIN = 1.12
CRASHED = "The interface's web process"

SCROLL_END_TO_END = """
const done = arguments[0];
const area = document.querySelector('.word-area');
const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
(async () => {
  area.scrollTop = 0;
  await frame();
  let steps = 0;
  while (area.scrollTop + area.clientHeight < area.scrollHeight - 1) {
    area.scrollTop += area.clientHeight;
    await frame();
    steps++;
  }
  done(steps);
})();
"""

# The transcript draws only the words near its view, a moment after it scrolls: scrolled to about where the
# word is, then half a view at a time towards it until it is drawn.
REVEAL = """
const [index, total, done] = arguments;
const area = document.querySelector('.word-area');
const word = () => document.querySelector(`.word[data-index="${index}"]`);
const frames = (n) => new Promise((resolve) => {
  const step = (left) => (left === 0 ? resolve() : requestAnimationFrame(() => step(left - 1)));
  step(n);
});
(async () => {
  area.scrollTop = (area.scrollHeight * index) / total - area.clientHeight / 2;
  for (let tries = 0; tries < 500 && !word(); tries++) {
    await frames(2);
    const drawn = [...document.querySelectorAll('.word')].map((w) => Number(w.dataset.index));
    if (!word() && drawn.length) area.scrollTop += ((Math.min(...drawn) > index ? -1 : 1) * area.clientHeight) / 2;
  }
  word()?.scrollIntoView({block: 'center'});
  await frames(2);
  done(Boolean(word()));
})();
"""

ZOOM = """
const [deltaY, times] = arguments;
const overlay = document.querySelector('.timeline-overlay');
for (let i = 0; i < times; i++)
  overlay.dispatchEvent(new WheelEvent('wheel', {deltaY, ctrlKey: true, clientX: 300, bubbles: true, cancelable: true}));
"""


def reveal(app, index: int) -> None:
    total = app.execute("return window.quillcut.store.getState().words.length")
    assert app.execute_async(REVEAL, index, total), f"word {index} is never drawn"


def mouse_on_word(app, index: int, ctrl: bool = False) -> None:
    """Presses and releases the mouse on a word, as a click does; with Ctrl held it only seeks."""
    reveal(app, index)
    app.execute(
        """
        const [index, ctrlKey] = arguments;
        const word = document.querySelector(`.word[data-index="${index}"]`);
        for (const type of ['mousedown', 'mouseup', 'click'])
          word.dispatchEvent(new MouseEvent(type, {bubbles: true, cancelable: true, view: window, ctrlKey}));
        """,
        index,
        ctrl,
    )


def open_through_file_menu(app, path, unsaved: bool) -> None:
    click_text(app, "button", "File")
    click_text(app, ".file-menu button", "Open File")
    if unsaved:
        wait_for(lambda: dialog(app), what="the question about the unsaved edits")
        click_text(app, "[role=dialog] button", "Don't Save")
    answer_file_dialog("Open File", str(path))


def transcribe_while_playing(app, path, minutes: float) -> list[dict]:
    """Plays the media from its start while it is transcribed, and answers the whole transcript."""
    wait_for(lambda: state(app, "isTranscribing", "videoPath") == {"isTranscribing": True, "videoPath": str(path)},
             what="the transcription to start")
    wait_for(lambda: state(app, "duration")["duration"] > 0, timeout=120, what="the player to learn the media's length")
    click_text(app, "button", "Play")
    wait_for(lambda: state(app, "currentTime")["currentTime"] > 1, timeout=120, what="the media to play")
    # The time limit only turns a hang into a failure: a whole transcription on a loaded 2-core machine.
    words = wait_for(lambda: (s := state(app, "isTranscribing", "words")) and not s["isTranscribing"] and s["words"],
                     timeout=300 + minutes * 60, every=1, what="the whole transcript")
    if not app.execute("return document.querySelector('audio, video').paused"):
        click_text(app, "button", "Pause")
    return words


def edit(app, words: list[dict]) -> None:
    """Cuts words and undoes it, mutes others, seeks, scrolls the transcript end to end, zooms the timeline."""
    middle = len(words) // 2
    reveal(app, middle)
    select_words(app, middle, middle + 2)
    press(app, "Delete")
    assert len(wait_for(lambda: state(app, "cutRanges")["cutRanges"], what="the cut")) == 1
    app.execute("document.activeElement?.blur()")
    press(app, "Control", "z")
    wait_for(lambda: not state(app, "cutRanges")["cutRanges"], what="the cut undone")

    reveal(app, middle + 10)
    select_words(app, middle + 10, middle + 14)
    click_text(app, ".toolbar button", "Mute")
    wait_for(lambda: state(app, "muteRanges")["muteRanges"], what="the mute zone")

    late = len(words) * 9 // 10
    mouse_on_word(app, late, ctrl=True)
    wait_for(lambda: abs(state(app, "currentTime")["currentTime"] - words[late]["start"]) < 0.05, what="the seek")

    assert app.execute_async(SCROLL_END_TO_END) > 0
    wait_for(lambda: app.execute("return Boolean(document.querySelector(`.word[data-index='${arguments[0]}']`))", len(words) - 1),
             what="the last word drawn at the end of the transcript")

    wait_for(lambda: app.execute(TIMELINE_SHOWN), timeout=120,
             what="the timeline with its waveform")
    app.execute(ZOOM, -100, 30)
    app.execute(ZOOM, 100, 30)


def test_a_long_episode_transcribes_and_edits_three_times_without_a_crash_or_growing_memory(app, backend_service, host_log,
                                                                                         tmp_path):
    talk = recorded_talk(MINUTES)
    app.execute("window.__journeyPage = true")
    with WebProcessWatch() as watch:
        for round_ in range(ROUNDS):
            # Each round is another file, so that it is transcribed from the start, not found again.
            episode = tmp_path / f"episode-{round_ + 1}.mp3"
            shutil.copyfile(talk, episode)
            started = time.monotonic()
            open_through_file_menu(app, episode, unsaved=round_ > 0)
            words = transcribe_while_playing(app, episode, MINUTES)
            print(f"round {round_ + 1}: {len(words)} words from {MINUTES:g} min in {(time.monotonic() - started) / 60:.1f} min")
            edit(app, words)
            assert CRASHED not in host_log()
            assert app.execute("return window.__journeyPage === true"), "the interface was loaded again"
    print(watch.summary())
    assert len(watch.pids()) == 1 and web_processes() == list(watch.pids()), "the web process was replaced"
    _, middle, last = watch.thirds()
    assert last <= middle * MEMORY_MARGIN, f"the web process's memory grew: {watch.summary()}"
