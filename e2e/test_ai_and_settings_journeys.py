"""Journeys through the AI tools, the settings and the shortcuts in the real app, with the real
processing service and a loopback server speaking the Ollama, OpenAI and Claude APIs."""

import json
import os
import re
import subprocess
from pathlib import Path

import pytest

from engine.models.hub import hub_cache
from test_support.loopback_server import LoopbackServer
from test_support.processes import free_port
from ui import answer_file_dialog, answer_folder_dialog, click_text, dialog, wait_for
from webdriver import WebDriverError

SENTENCE = "So, um, I was thinking that, uh, we could start the meeting now. Um, the budget is, uh, ready."
HESITATIONS = {"um", "uh"}
OPENAI_KEY = "sk-journey-0123456789"
CLAUDE_KEY = "sk-ant-journey-9876543210"


def _plain(word: str) -> str:
    return re.sub(r"[^a-z]", "", word.lower())


class FakeProvider(LoopbackServer):
    """Answers like a language model that knows what hesitations are, in each provider's own API."""

    def __init__(self):
        self.requests: list[dict] = []
        super().__init__(self._handle)

    def _handle(self, method, path, headers, body):
        if method != "POST":
            return 501, {"error": "unsupported method"}
        self.requests.append({"path": path, "headers": {k.lower(): v for k, v in headers.items()}, "body": body})
        text = json.dumps(self.answer(body["messages"][-1]["content"]))
        if path == "/api/chat":
            return 200, {"message": {"role": "assistant", "content": text}, "done": True}
        if path == "/v1/chat/completions":
            return 200, {"choices": [{"index": 0, "message": {"role": "assistant", "content": text}}]}
        return 200, {"content": [{"type": "text", "text": text}]}

    @staticmethod
    def answer(prompt: str) -> dict:
        if '"fillerWords"' in prompt:
            numbered = re.findall(r"^(\d+): (.+)$", prompt, re.MULTILINE)
            return {"fillerWords": [{"index": int(i), "word": w, "reason": "hesitation"}
                                    for i, w in numbered if _plain(w) in HESITATIONS]}
        spans = re.findall(r"^\[([\d.]+)-([\d.]+)\]", prompt, re.MULTILINE)
        return {"clips": [{"title": "Budget news: ready!", "startTime": float(spans[0][0]),
                           "endTime": float(spans[-1][1]), "reason": "The whole update in one breath"}]}


@pytest.fixture(scope="module")
def provider():
    fake = FakeProvider()
    yield fake
    fake.close()


@pytest.fixture(scope="module")
def talk(tmp_path_factory):
    """A short video of hesitant speech, with a picture and sound that stream copy can keep."""
    folder = tmp_path_factory.mktemp("talk media")
    speech = folder / "speech.wav"
    subprocess.run(["espeak-ng", "-v", "en-us", "-s", "150", "-w", str(speech), SENTENCE], check=True)
    video = folder / "team update.mp4"
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "color=c=navy:s=320x240:r=25", "-i", str(speech), "-shortest", "-c:v", "libx264",
                    "-pix_fmt", "yuv420p", "-c:a", "aac", str(video)], check=True)
    return video


@pytest.fixture
def fresh_settings(app):
    """The app with its interface settings cleared before and after, as other journeys share its storage."""
    app.execute("localStorage.clear(); window.__beforeReload = true; setTimeout(() => location.reload(), 0); return null")
    _wait_for(app, "return !window.__beforeReload && Boolean(window.quillcut && document.querySelector('.toolbar'))")
    yield app
    app.execute("localStorage.clear(); return null")


def _wait_for(app, script: str, *args, timeout: float = 30):
    """Waits until the script's value in the page is truthy, through reloads of the page."""
    def value():
        try:
            return app.execute(script, *args)
        except WebDriverError:
            return None  # the page is being reloaded

    return wait_for(value, timeout, every=0.1, what=script)


def _click(app, label: str, within: str = "body") -> None:
    """Clicks the enabled button whose label or text is `label`, as a user would."""
    found = app.execute(
        """
        const [label, within] = arguments;
        const button = [...document.querySelector(within).querySelectorAll('button')]
          .find((b) => (b.getAttribute('aria-label') ?? b.textContent.trim()) === label && !b.disabled);
        if (!button) return false;
        button.click();
        return true;
        """,
        label, within,
    )
    assert found, f'no enabled button "{label}"'


def _element(app, css: str) -> str:
    answer = app.command("POST", "/element", {"using": "css selector", "value": css})
    return next(iter(answer.values()))


def _type(app, css: str, text: str) -> None:
    app.command("POST", f"/element/{_element(app, css)}/value", {"text": text})


def _keys(app, *sequence: tuple[str, str]) -> None:
    """Real key presses: ("down", key) and ("up", key) in order."""
    actions = [{"type": f"key{kind.capitalize()}", "value": key} for kind, key in sequence]
    app.command("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": actions}]})
    app.command("DELETE", "/actions")


def _open_media(app, path) -> None:
    """File > Open File, answering the native dialog with the path, then waits for the transcript."""
    _click(app, "File")
    _click(app, "Open File", ".file-menu")
    answer_file_dialog("Open File", str(path))
    _wait_for(app, "return window.quillcut.store.getState().videoPath === arguments[0]", str(path))
    _wait_for(app, "const s = window.quillcut.store.getState(); return !s.isTranscribing && s.words.length > 0",
              timeout=180)


def _ai_answer(app, shown: str) -> None:
    """Waits until the AI request ends, which shows either its result or its failure."""
    _wait_for(app, "return document.querySelector(arguments[0] + ', .ai-error')", shown, timeout=60)
    assert app.execute("return document.querySelector('.ai-error')?.textContent ?? null") is None


def _state(app, expression: str):
    return app.execute(f"const s = window.quillcut.store.getState(); return {expression}")


def test_filler_words_are_detected_cut_at_once_and_restored_by_one_undo(fresh_settings, backend_service, provider, talk):
    app = fresh_settings
    _open_media(app, talk)
    words = _state(app, "s.words.map((w) => w.word)")
    hesitations = [i for i, w in enumerate(words) if _plain(w) in HESITATIONS]
    assert len(hesitations) >= 3, words

    # With the local model, which looks for no more than the rules do, or with no provider there, the
    # hesitations are found offline and the tab points to Settings.
    _click(app, "AI Tools")
    _click(app, "Detect Filler Words")
    _ai_answer(app, ".ai-provider-needed")
    _click(app, "Dismiss")
    app.execute("""const ai = window.quillcut.aiSettings;
                ai.setProviderConfig('ollama', {baseUrl: arguments[0]}); ai.setDefaultProvider('ollama'); return null""",
                f"http://127.0.0.1:{free_port()}")
    _click(app, "Detect Filler Words")
    _ai_answer(app, ".ai-provider-needed")
    assert app.execute("return document.querySelector('.ai-result p').textContent") == f"Found {len(hesitations)} filler words"
    _click(app, "Open Settings")
    _wait_for(app, "return document.querySelector('aside.side-panel[aria-label=\"Settings\"]')")
    _click(app, "AI Tools")
    _click(app, "Dismiss")

    app.execute("window.quillcut.aiSettings.setProviderConfig('ollama', {baseUrl: arguments[0]}); return null", provider.url)
    _click(app, "Detect Filler Words")
    _ai_answer(app, ".ai-filler-row")
    assert app.execute("return document.querySelector('.ai-result p').textContent") == f"Found {len(hesitations)} filler words"
    assert provider.requests[-1]["path"] == "/api/chat"

    _click(app, "Apply All")
    cuts = _state(app, "s.cutRanges.map((c) => [c.start, c.end])")
    words = _state(app, "s.words")
    # Each cut takes its word whole, its joints moved at most 40 ms to a quieter point, never into a kept word.
    assert len(cuts) == len(hesitations)
    for (start, end), index in zip(cuts, hesitations[::-1], strict=True):
        word = words[index]
        assert word["start"] - 0.0401 <= start <= word["start"] and word["end"] <= end <= word["end"] + 0.0401
        assert index == 0 or start >= words[index - 1]["end"]
        assert index + 1 == len(words) or end <= words[index + 1]["start"]
    assert app.execute("return document.querySelector('.ai-filler-row')") is None

    _keys(app, ("down", "\ue009"), ("down", "z"), ("up", "z"), ("up", "\ue009"))
    assert _state(app, "s.cutRanges") == []

    # The same request through OpenAI's API carries the key only to the provider.
    app.execute(
        """const ai = window.quillcut.aiSettings;
        ai.setProviderConfig('openai', {apiKey: arguments[0], baseUrl: arguments[1] + '/v1'});
        ai.setDefaultProvider('openai'); return null""",
        OPENAI_KEY, provider.url,
    )
    _click(app, "Detect Filler Words")
    _ai_answer(app, ".ai-filler-row")
    assert provider.requests[-1]["path"] == "/v1/chat/completions"
    assert provider.requests[-1]["headers"]["authorization"] == f"Bearer {OPENAI_KEY}"


def test_a_clip_suggestion_previews_and_exports_beside_the_media(fresh_settings, backend_service, provider, talk):
    app = fresh_settings
    _open_media(app, talk)
    app.execute(
        """const ai = window.quillcut.aiSettings;
        ai.setProviderConfig('claude', {apiKey: arguments[0], baseUrl: arguments[1]});
        ai.setDefaultProvider('claude'); return null""",
        CLAUDE_KEY, provider.url,
    )
    _click(app, "AI Tools")
    _click(app, "Create Clips")
    _click(app, "Find Best Clips")
    _ai_answer(app, ".ai-clip-card")
    assert provider.requests[-1]["path"] == "/v1/messages"
    assert provider.requests[-1]["headers"]["x-api-key"] == CLAUDE_KEY
    clip = app.execute("return window.quillcut.aiSettings.getState().clipSuggestions[0]")

    # Where playback starts is noted by the page as it starts: read later, it would depend on how
    # long the looking took.
    app.execute("window.__previewFrom = null;"
                "document.addEventListener('playing', (e) => { window.__previewFrom ??= e.target.currentTime; }, true);"
                "return null")
    _click(app, "Preview", ".ai-clip-card")
    [started_at] = _wait_for(app, "return window.__previewFrom === null ? null : [window.__previewFrom]")
    # Playback goes on from the clip's start.
    assert clip["startTime"] - 0.3 <= started_at <= clip["startTime"] + 2

    _click(app, "Export", ".ai-clip-card")
    told = wait_for(lambda: dialog(app), timeout=60, what="the export's message")
    click_text(app, "button", "OK")
    written = talk.parent / "Budget_news__ready__clip.mp4"
    assert told["text"] == f"Clip exported to: {written}"
    assert written.stat().st_size > 0
    duration = float(subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
                                     str(written)], capture_output=True, text=True, check=True).stdout)
    assert duration == pytest.approx(clip["endTime"] - clip["startTime"], abs=0.6)


def test_create_clips_works_on_a_fresh_machine_with_no_provider_configured(fresh_settings, backend_service, talk, app_home):
    app = fresh_settings
    local_models = Path(app_home["XDG_DATA_HOME"]) / "com.quillcut.app" / "models" / "llm"
    assert not local_models.exists()
    assert app.execute("return window.quillcut.aiSettings.getState().defaultProvider") == "local"
    _open_media(app, talk)
    _click(app, "AI Tools")
    _click(app, "Create Clips")
    _click(app, "Find Best Clips")
    # The local model is fetched from the model hub and converted first, which takes minutes on a slow line.
    _wait_for(app, "return document.querySelector('.ai-clip-card, .ai-error')", timeout=1800)
    assert app.execute("return document.querySelector('.ai-error')?.textContent ?? null") is None
    [clip] = app.execute("return window.quillcut.aiSettings.getState().clipSuggestions")
    words = _state(app, "s.words")
    assert clip["title"].strip() and clip["reason"].strip()
    # The transcript is shorter than a clip: the one suggestion is all of it, from its first word to its last.
    assert (clip["startTime"], clip["endTime"]) == (words[0]["start"], words[-1]["end"])
    assert [folder.name for folder in local_models.iterdir()] == ["SmolLM2-360M-Instruct"]
    assert app.execute("return document.querySelector('.ai-run').textContent") == "Find Best Clips"


def test_an_api_key_survives_a_restart_only_in_protected_form(launch_app):
    first = launch_app()
    try:
        first.execute("localStorage.clear(); return null")
        _click(first, "Settings")
        _type(first, 'input[title^="Your OpenAI API key"]', OPENAI_KEY)
        protected = _wait_for(first, "return localStorage.getItem('ruro_enc_openai_apiKey')")
    finally:
        first.close()
    assert OPENAI_KEY not in protected

    second = launch_app()
    try:
        record = json.loads(second.execute("return localStorage.getItem('ruro-ai-settings')"))
        assert record["state"]["providers"]["openai"]["apiKey"] == ""
        _click(second, "Settings")
        field = 'document.querySelector(\'input[title^="Your OpenAI API key"]\')'
        assert _wait_for(second, f"return {field}.value") == OPENAI_KEY
        assert second.execute(f"return {field}.type") == "password"
        assert OPENAI_KEY not in second.execute("return localStorage.getItem('ruro-ai-settings')")
    finally:
        second.execute("localStorage.clear(); return null")
        second.close()


def test_remapping_cut_onto_a_taken_key_reports_the_conflict(fresh_settings):
    app = fresh_settings
    _click(app, "Settings")
    field = _element(app, 'input[aria-label="Shortcut for Cut Selection"]')
    app.command("POST", f"/element/{field}/click", {})
    _keys(app, ("down", "\ue00d"), ("up", "\ue00d"))
    conflict = _wait_for(app, "return document.querySelector('.settings-conflicts')?.textContent")
    assert conflict == '"Space" is used by both "Play / Pause" and "Cut Selection"'
    stored = json.loads(app.execute("return localStorage.getItem('quillcut:keybindings')"))
    assert next(b["keys"] for b in stored if b["id"] == "cut") == "Space"


def test_question_mark_toggles_the_cheat_sheet(fresh_settings):
    app = fresh_settings
    pane = _element(app, ".transcript-pane")
    app.command("POST", f"/element/{pane}/click", {})
    _keys(app, ("down", "\ue008"), ("down", "?"), ("up", "?"), ("up", "\ue008"))
    sheet = _wait_for(app, "return document.querySelector('.keyboard-cheatsheet')?.textContent")
    assert "Active preset: Standard Preset" in sheet and "Keyboard Shortcuts" in sheet and "Ctrl+Shift+ZRedoedit" in sheet
    _keys(app, ("down", "\ue008"), ("down", "?"), ("up", "?"), ("up", "\ue008"))
    _wait_for(app, "return document.querySelector('.keyboard-cheatsheet') === null")


def test_a_model_in_the_hub_cache_is_listed_with_its_size_and_deleted(fresh_settings, app_home):
    # The app finds the hub cache as the hub client does: under HF_HOME when that is set.
    folder = str(hub_cache({**os.environ, **app_home}) / "models--Systran--faster-whisper-medium.en")
    blob = f"{folder}/blobs/0123abcd"
    subprocess.run(["mkdir", "-p", f"{folder}/blobs", f"{folder}/snapshots/main"], check=True)
    with open(blob, "wb") as out:
        out.truncate(3 * 1024 * 1024 + 100 * 1024)
    subprocess.run(["ln", "-s", "../../blobs/0123abcd", f"{folder}/snapshots/main/model.bin"], check=True)

    app = fresh_settings
    _click(app, "Settings")
    row = _wait_for(app, """return [...document.querySelectorAll('.settings-model')]
        .map((r) => r.textContent).find((t) => t.startsWith('medium.en'))""")
    assert row == "medium.en3.1 MB · Whisper · CTranslate2 · hub cache"
    _click(app, "Delete medium.en")
    _wait_for(app, "return ![...document.querySelectorAll('.settings-model')].some((r) => r.textContent.startsWith('medium.en'))")
    assert not Path(folder).exists()


def test_a_model_folder_the_user_adds_is_listed_kept_across_starts_and_forgotten_without_deleting_it(fresh_settings, tmp_path):
    folder = tmp_path / "usb" / "my whisper"
    folder.mkdir(parents=True)
    for name in ("config.json", "model.bin", "tokenizer.json", "vocabulary.txt"):
        (folder / name).write_bytes(b"x" * 512)
    app = fresh_settings
    rows = """return [...document.querySelectorAll('.settings-model')].map((r) => r.textContent)
        .find((t) => t.startsWith('my whisper'))"""
    _click(app, "Settings")
    _click(app, "Add model folder…")
    answer_folder_dialog("Choose Folder", str(folder))
    assert _wait_for(app, rows) == "my whisper2.0 KB · Whisper · CTranslate2 · your folder"
    assert json.loads(app.execute("return localStorage.getItem('quillcut:modelFolders')")) == [str(folder)]

    app.execute("window.__beforeReload = true; setTimeout(() => location.reload(), 0); return null")
    _wait_for(app, "return !window.__beforeReload && Boolean(window.quillcut && document.querySelector('.toolbar'))")
    _click(app, "Settings")
    _wait_for(app, rows)
    _click(app, "Remove folder my whisper")
    _wait_for(app, "return JSON.parse(localStorage.getItem('quillcut:modelFolders')).length === 0")
    assert app.execute(rows) is None and (folder / "model.bin").is_file()
