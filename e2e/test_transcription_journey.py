"""Opening a recording: the transcription shows its real progress, Cancel stops it at once and leaves
the document as it was, and opening the recording again gives the whole transcript."""

import time

import numpy as np
import pytest

from ui import answer_file_dialog, click_text, state, wait_for

from generated_media import write_wav
from recorded_speech import DATA, RATE, recordings, samples

pytestmark = pytest.mark.skipif(not DATA.is_dir(), reason="the pocketsphinx-testdata package is not installed")


@pytest.fixture(scope="module")
def reading(tmp_path_factory):
    """Two runs of read sentences, 16 s each, parted by a long pause: the file is decoded in two
    pieces, so the transcription reports progress before it ends."""
    said = {path.stem[-4:]: path for path, _ in recordings()}

    def run_of(*names: str) -> list[np.ndarray]:
        short = np.zeros(int(0.3 * RATE), dtype=np.float32)
        return [part for name in names for part in (samples(said[name]), short)][:-1]

    pause = np.zeros(int(1.5 * RATE), dtype=np.float32)
    audio = np.concatenate([*run_of("0870", "0880", "0890"), pause, *run_of("0920", "0930", "005", "002")])
    return write_wav(tmp_path_factory.mktemp("reading") / "reading.wav", audio * 32767, RATE)


def shown_progress(app) -> tuple[float, str] | None:
    return app.execute(
        "const bar = document.querySelector('.transcribing [role=progressbar]');"
        "const status = document.querySelector('.transcribing-status');"
        "return bar && status ? [Number(bar.getAttribute('aria-valuenow')), status.textContent] : null"
    )


def test_progress_cancel_and_a_whole_transcript_on_opening_again(app, backend_service, reading):
    click_text(app, "button", "Open File")
    answer_file_dialog("Open File", str(reading))
    progress, status = wait_for(lambda: (shown := shown_progress(app)) and shown[0] > 0 and shown, timeout=300,
                                what="progress of the transcription")
    assert 0 < progress < 100 and status.startswith("Transcribing audio... ") and "elapsed" in status

    asked = time.monotonic()
    click_text(app, "button", "Cancel")
    wait_for(lambda: not state(app, "isTranscribing")["isTranscribing"], timeout=2, every=0.05, what="the cancel")
    assert time.monotonic() - asked < 2
    assert state(app, "words", "transcriptionModel") == {"words": [], "transcriptionModel": None}
    assert app.execute("return document.querySelector('.transcript-pane').textContent").endswith("No transcript yet")

    click_text(app, "button", "File")
    click_text(app, ".file-menu button", "Open File")
    # The media opened without a transcript counts as a change to the new project.
    click_text(app, "button", "Don't Save")
    answer_file_dialog("Open File", str(reading))
    wait_for(lambda: state(app, "isTranscribing")["isTranscribing"], what="the second run")
    done = wait_for(lambda: (s := state(app, "isTranscribing", "words")) and not s["isTranscribing"] and s["words"], timeout=300,
                    what="the whole transcript")
    spoken = " ".join(w["word"] for w in done).lower()
    for expected in ("dashwood", "ill-disposed", "cold-hearted", "respectable", "himself", "spades"):
        assert expected in spoken
    assert state(app, "transcriptionModel")["transcriptionModel"] == "base"
