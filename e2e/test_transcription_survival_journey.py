"""A transcription outlives what happens to the window: Discard and Resume after Cancel, a reload of the
page mid-run, or of its killed web process, that finds the running job again (one worker, the whole
transcript), a run killed with the app and the service that is offered again when the file is opened, and
work given up with "Don't Save" that is not offered for recovery."""

import json
import math
import os
import shutil
import signal
import tempfile
from pathlib import Path

import pytest

from engine.speech.models import DEFAULT
from reading import SPOKEN, reading_file, spoken_text, workers
from recorded_speech import DATA
from service.address import ADDRESS_VARIABLE
from service_http import get
from test_support.process_usage import web_processes
from test_support.services import running
from ui import answer_file_dialog, click_text, dialog, state, wait_for
from webdriver import WebDriverError

pytestmark = pytest.mark.skipif(not DATA.is_dir(), reason="the pocketsphinx-testdata package is not installed")


@pytest.fixture(scope="module")
def long_reading(tmp_path_factory):
    """Read speech long enough for a run to be caught while it still has work left."""
    return reading_file(tmp_path_factory.mktemp("long") / "long.wav")


@pytest.fixture
def fresh(tmp_path, long_reading):
    """A copy of the test's own: a new file, of which no earlier run left checkpoints."""
    return Path(shutil.copyfile(long_reading, tmp_path / "talk.wav"))


def open_file(app, path: Path) -> None:
    click_text(app, "button", "File")
    click_text(app, ".file-menu button", "Open File")
    answer_file_dialog("Open File", str(path))


def pane(app) -> str:
    return app.execute("return document.querySelector('.transcript-pane').textContent")


def buttons(app) -> list[str]:
    return app.execute("return [...document.querySelectorAll('.transcript-pane button')].map((b) => b.textContent)")


def transcribing_with_progress(app) -> bool:
    shown = app.execute("return Number(document.querySelector('.transcribing [role=progressbar]')?.getAttribute('aria-valuenow') ?? 0)")
    return shown > 0


def whole_transcript(app) -> list[dict]:
    done = wait_for(lambda: (s := state(app, "isTranscribing", "words")) and not s["isTranscribing"] and s["words"], timeout=600,
                    what=lambda: f"the whole transcript; the pane shows {pane(app)!r}")
    for expected in SPOKEN:
        assert expected in spoken_text(done)
    return done


def kept(service_url: str, path: Path) -> float:
    return get(service_url, "/transcribe/checkpoint", file_path=str(path), model=DEFAULT).json()["progress"]


def words_so_far(app) -> str:
    return app.execute("return document.querySelector('.transcribing-words')?.textContent ?? ''")


def test_discard_starts_over_and_resume_finishes(app, backend_service, fresh):
    open_file(app, fresh)
    # Progress may show before the first piece's words, which come once they are aligned.
    wait_for(lambda: transcribing_with_progress(app) and words_so_far(app), timeout=600, what="the first words of the transcription")
    click_text(app, "button", "Cancel")
    wait_for(lambda: "Transcription cancelled" in pane(app), what="the cancelled run in the pane")
    assert buttons(app) == ["Resume", "Discard"]
    # The words recognised so far stay in sight.
    assert words_so_far(app)
    assert 0 < kept(backend_service, fresh) < 100

    click_text(app, "button", "Discard")
    wait_for(lambda: buttons(app) == ["Transcribe"], what="the empty transcript with Transcribe")
    assert "No transcript yet" in pane(app) and kept(backend_service, fresh) == 0

    click_text(app, "button", "Transcribe")
    wait_for(lambda: transcribing_with_progress(app), timeout=600, what="progress of the new run")
    click_text(app, "button", "Cancel")
    wait_for(lambda: buttons(app) == ["Resume", "Discard"], what="the cancelled run in the pane")
    wait_for(lambda: not workers(fresh), what="the cancelled run's worker to end")
    click_text(app, "button", "Resume")
    whole_transcript(app)
    assert kept(backend_service, fresh) == 100


def reload_page(app) -> None:
    """Reloads the interface as the host does after its web process went, and waits for the new page."""
    app.execute("window.beforeTheReload = true; setTimeout(() => location.reload(), 0)")

    def reloaded() -> bool:
        try:
            return app.execute("return document.readyState === 'complete' && !window.beforeTheReload && Boolean(window.quillcut)")
        except WebDriverError:
            return False

    wait_for(reloaded, timeout=120, what="the reloaded interface")


def test_a_reloaded_page_shows_the_running_transcription_again(app, backend_service, fresh):
    open_file(app, fresh)
    wait_for(lambda: state(app, "isTranscribing")["isTranscribing"] and workers(fresh), timeout=120, what="the transcription to run")
    reload_page(app)
    wait_for(lambda: "Cancel" in buttons(app), timeout=120, what=lambda: f"the progress and Cancel back; the pane shows {pane(app)!r}")
    assert state(app, "videoPath")["videoPath"] == str(fresh)
    assert len(workers(fresh)) == 1
    # Opening the file again follows the same job too.
    open_file(app, fresh)
    wait_for(lambda: "Cancel" in buttons(app), what="the progress and Cancel after opening again")
    assert len(workers(fresh)) == 1
    whole_transcript(app)


def test_a_page_whose_web_process_died_takes_up_the_running_transcription(app, backend_service, fresh, app_home):
    """As after a crash: the driver's session ends with the page, so the page reloaded by the host is read
    from what it writes, its autosave, which holds the whole transcript once it followed the job to its end."""
    autosave = Path(app_home["XDG_DATA_HOME"]) / "com.quillcut.app" / "autosave.json"
    open_file(app, fresh)
    wait_for(lambda: state(app, "isTranscribing")["isTranscribing"] and workers(fresh), timeout=120, what="the transcription to run")
    (web,) = web_processes()
    os.kill(web, signal.SIGKILL)
    counted = []

    def saved_transcript() -> list[dict] | None:
        counted.append(len(workers(fresh)))
        try:
            saved = json.loads(autosave.read_text())
        except (OSError, ValueError):
            return None
        return saved["words"] if saved.get("videoPath") == str(fresh) and saved.get("words") else None

    words = wait_for(saved_transcript, timeout=600, what="the reloaded page's autosave with the transcript")
    for expected in SPOKEN:
        assert expected in spoken_text(words)
    assert max(counted) == 1
    assert len(web_processes()) == 1 and web_processes() != [web]


def test_an_interrupted_run_is_offered_again_and_finishes(launch_app, app_home, fresh, monkeypatch):
    with tempfile.TemporaryFile() as log, running(app_home, log) as (service, url):
        monkeypatch.setenv(ADDRESS_VARIABLE, url)
        app = launch_app()
        open_file(app, fresh)
        wait_for(lambda: transcribing_with_progress(app), timeout=600, what="progress of the transcription")
        app.close()
        # The power goes: the service and its worker end at once, with nothing tidied up.
        service.send_signal(signal.SIGKILL)
        service.wait()
        for worker in workers(fresh):
            os.kill(int(worker), signal.SIGKILL)
        wait_for(lambda: not workers(fresh), what="the worker to end")

    with tempfile.TemporaryFile() as log, running(app_home, log) as (_, url):
        monkeypatch.setenv(ADDRESS_VARIABLE, url)
        done = kept(url, fresh)
        assert 0 < done < 100
        app = launch_app()
        try:
            open_file(app, fresh)
            offer = f"Resume transcription ({min(99, math.floor(done))} % done)"
            wait_for(lambda: buttons(app) == [offer, "Discard"], timeout=120, what=lambda: f"the offer; the pane shows {pane(app)!r}")
            # Offered, not started.
            assert not state(app, "isTranscribing")["isTranscribing"] and not workers(fresh)
            click_text(app, "button", offer)
            whole_transcript(app)
        finally:
            app.close()


def test_work_given_up_with_dont_save_is_not_offered_again(app, launch_app, backend_service, open_media, spoken_media, app_home):
    autosave = Path(app_home["XDG_DATA_HOME"]) / "com.quillcut.app" / "autosave.json"
    open_media(app, spoken_media["wav"], spoken_media["words"])
    wait_for(autosave.exists, timeout=120, what="the autosave of the opened transcript")
    assert json.loads(autosave.read_text())["videoPath"] == str(spoken_media["wav"])
    click_text(app, "button", "File")
    click_text(app, ".file-menu button", "New Project")
    click_text(app, "button", "Don't Save")
    wait_for(lambda: not autosave.exists(), what="the given-up autosave to go")
    app.close()

    restarted = launch_app()
    try:
        assert dialog(restarted) is None and not autosave.exists()
    finally:
        restarted.close()
