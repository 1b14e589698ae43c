"""A user's first session: open a recording, cut words, hear the cut skipped, save, start over, load."""

import subprocess

import pytest

from ui import answer_file_dialog, click_text, press, select_words, state, wait_for

SPEECH = "Hello and welcome to the show. Today we talk about editing. This is a short test of the editor."


@pytest.fixture(scope="module")
def recording(tmp_path_factory):
    path = tmp_path_factory.mktemp("media") / "welcome.wav"
    subprocess.run(["espeak-ng", "-s", "150", "-w", str(path), SPEECH], check=True)
    return path


def transcript_words(app):
    return app.execute("return [...document.querySelectorAll('.word')].map((w) => w.textContent)")


def timeline_pixel(app, source_time: float):
    """The colour of the timeline's zone band at a source time, away from the waveform's centre."""
    return app.execute(
        """
        const [t] = arguments;
        const canvas = document.querySelector('.timeline-canvas');
        const {duration} = window.quillcut.store.getState();
        const ratio = canvas.width / canvas.clientWidth;
        const x = Math.round((t / duration) * canvas.clientWidth * ratio);
        const y = Math.round((canvas.clientHeight - 4) * ratio);
        return [...canvas.getContext('2d').getImageData(x, y, 1, 1).data];
        """,
        source_time,
    )


def play_across(app, start: float, until: float):
    """Plays from `start` and samples the position every frame until it passes `until`."""
    return app.execute_async(
        """
        const [start, until, done] = arguments;
        const video = window.quillcut.playback.media.current;
        const seen = [];
        video.currentTime = start;
        const sample = () => {
          seen.push(video.currentTime);
          if (video.currentTime < until && seen.length < 900) requestAnimationFrame(sample);
          else { video.pause(); done(seen); }
        };
        video.play().then(() => requestAnimationFrame(sample), (e) => done(String(e)));
        """,
        start,
        until,
    )


def test_open_cut_play_save_and_load_back(app, backend_service, recording, tmp_path):
    click_text(app, "button", "Open File")
    answer_file_dialog("Open File", str(recording))
    words = wait_for(lambda: transcript_words(app), timeout=180, what="the transcript")
    spoken = " ".join(words).lower()
    for expected in ("hello", "welcome", "show", "editing", "test"):
        assert expected in spoken

    # "Today we talk": three words cut by selecting them and pressing Delete.
    today = next(i for i, w in enumerate(words) if w.lower().startswith("today"))
    select_words(app, today, today + 2)
    press(app, "Delete")
    cuts = wait_for(lambda: state(app, "cutRanges")["cutRanges"], what="the cut")
    assert len(cuts) == 1
    cut = cuts[0]
    assert app.execute(
        "return [...document.querySelectorAll('.word')].slice(arguments[0], arguments[0] + 3)"
        ".every((w) => w.className.includes('look-cut'))",
        today,
    )
    wait_for(lambda: state(app, "duration")["duration"] > 0, what="the media's length")
    red, green, blue, _ = wait_for(lambda: timeline_pixel(app, (cut["start"] + cut["end"]) / 2), what="the timeline")
    assert red > green + 40 and red > blue + 40, "the cut is drawn red on the timeline"

    positions = play_across(app, max(cut["start"] - 0.4, 0), cut["end"] + 0.3)
    assert isinstance(positions, list), positions
    inside = [p for p in positions if cut["start"] + 0.1 < p < cut["end"] - 0.1]
    assert inside == [], "playback jumps over the cut"

    # Save, start over, load the project back.
    project = tmp_path / "journey.ruro"
    click_text(app, "button", "File")
    click_text(app, ".menu-item", "Save")
    answer_file_dialog("Save File", str(project))
    wait_for(lambda: project.exists(), what="the project file")
    saved = state(app, "words", "cutRanges", "videoPath")

    click_text(app, "button", "File")
    click_text(app, ".menu-item", "New Project")
    wait_for(lambda: state(app, "videoPath")["videoPath"] is None, what="the empty editor")

    click_text(app, "button", "File")
    click_text(app, ".menu-item", "Load Project")
    answer_file_dialog("Open File", str(project))
    wait_for(lambda: state(app, "words", "cutRanges", "videoPath") == saved, what="the loaded project")
    name = wait_for(lambda: app.execute("return document.querySelector('.info-project')?.textContent"), what="the name")
    assert name == "journey"

    # Undo takes the load back to the empty editor; redo brings the project again.
    press(app, "Control", "z")
    wait_for(lambda: state(app, "videoPath")["videoPath"] is None, what="undo")
    press(app, "Control", "Shift", "z")
    wait_for(lambda: state(app, "cutRanges")["cutRanges"] == saved["cutRanges"], what="redo")
