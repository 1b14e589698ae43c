"""Opening a recording: the transcription shows its real progress, Cancel stops it in the service too and
leaves the document as it was, and resuming gives the whole transcript. Doubtful words are gathered for
review and walked with the keys."""

import pytest

from engine.speech.models import DEFAULT
from generated_media import probe_duration, speech_with_pauses
from reading import SPOKEN, reading_file, spoken_text, workers
from recorded_speech import DATA
from ui import answer_file_dialog, click_text, press, state, wait_for

pytestmark = pytest.mark.skipif(not DATA.is_dir(), reason="the pocketsphinx-testdata package is not installed")


@pytest.fixture(scope="module")
def reading(tmp_path_factory):
    return reading_file(tmp_path_factory.mktemp("reading") / "reading.wav")


def shown_progress(app) -> tuple[float, str] | None:
    return app.execute(
        "const bar = document.querySelector('.transcribing [role=progressbar]');"
        "const status = document.querySelector('.transcribing-status');"
        "return bar && status ? [Number(bar.getAttribute('aria-valuenow')), status.textContent] : null"
    )


def test_progress_cancel_and_a_whole_transcript_on_resuming(app, backend_service, reading):
    click_text(app, "button", "Open File")
    answer_file_dialog("Open File", str(reading))
    # A session's first transcription may fetch and convert the model first, with a progress of its own.
    progress, status = wait_for(lambda: (shown := shown_progress(app)) and shown[0] > 0
                                and shown[1].startswith("Transcribing audio") and shown, timeout=300,
                                what=lambda: f"progress of the transcription; the page shows {shown_progress(app)}, "
                                             f"{state(app, 'isTranscribing', 'transcriptionStatus', 'words')}")
    assert 0 < progress < 100 and status.startswith("Transcribing audio... ") and "elapsed" in status

    click_text(app, "button", "Cancel")
    wait_for(lambda: not state(app, "isTranscribing")["isTranscribing"], what="the cancel to end the transcription")
    # The job's own process goes too, not only the page's view of it.
    wait_for(lambda: not workers(reading), what="the service's transcription of the recording to end")
    assert state(app, "words", "transcriptionModel") == {"words": [], "transcriptionModel": None}
    pane = app.execute("return document.querySelector('.transcript-pane').textContent")
    assert "Transcription cancelled" in pane and "Stopped at " in pane

    # Resuming continues from the last finished piece and gives the whole transcript.
    click_text(app, "button", "Resume")
    done = wait_for(lambda: (s := state(app, "isTranscribing", "words")) and not s["isTranscribing"] and s["words"], timeout=300,
                    what="the whole transcript")
    for expected in SPOKEN:
        assert expected in spoken_text(done)
    assert state(app, "transcriptionModel")["transcriptionModel"] == DEFAULT


def phrase_words(phrases: list[str], pauses: list[tuple[float, float]], duration: float) -> list[dict]:
    """Each phrase's words spread evenly over the phrase's sound, as sure as the recogniser would be."""
    spans = list(zip([0.0, *(end for _, end in pauses)], [*(start for start, _ in pauses), duration], strict=True))
    words = []
    for phrase, (start, end) in zip(phrases, spans, strict=True):
        said = phrase.split()
        step = (end - start) / len(said)
        words += [{"word": w, "start": round(start + i * step, 3), "end": round(start + (i + 1) * step, 3), "confidence": 0.95}
                  for i, w in enumerate(said)]
    return words


def test_a_word_planted_over_silence_is_listed_for_review_and_accepted_with_keys(app, backend_service, open_media, tmp_path):
    phrases = ["good morning everyone", "the yellow bananas are ripe"]
    path, pauses = speech_with_pauses(tmp_path / "talk.wav", phrases, [1.5])
    words = phrase_words(phrases, pauses, probe_duration(path))
    (pause_start, _), = pauses
    planted = {"word": "Thus,", "start": round(pause_start + 0.4, 3), "end": round(pause_start + 0.9, 3), "confidence": 0.95}
    words.insert(3, planted)
    open_media(app, path, words)

    click_text(app, "button", "Review")
    listed = lambda: app.execute(  # noqa: E731
        "return [...document.querySelectorAll('[role=option] .review-word')].map((w) => w.textContent)")
    assert wait_for(listed, what="the review list") == ["Thus,no sound"]
    assert app.execute("return document.querySelector('.info-review')?.textContent") == "1 to review"

    app.execute("document.querySelector('[role=listbox]').focus()")
    press(app, "\ue015")  # the down arrow
    assert state(app, "selectedWordIndices")["selectedWordIndices"] == [3]
    press(app, "Enter")
    wait_for(lambda: app.execute("return document.querySelector('.panel-stack').textContent.includes('Nothing to review.')"),
             what="the list emptied")
    assert app.execute("return document.querySelector('.info-review')") is None
    assert len(state(app, "words")["words"]) == len(words) and state(app, "cutRanges")["cutRanges"] == []
