"""Text files through the host: a native save dialog grants the path, writes replace whole files."""

import subprocess
import time

TEXT = "Grüße — a line\nand another ✓"

# Starts the save flow and returns at once; the outcome lands in window.__saved.
SAVE_THEN_WRITE = """
const [path, text] = arguments;
const bridge = window.quillcut.hostBridge;
window.__saved = null;
bridge.saveFile({defaultPath: path})
  .then(async (chosen) => {
    await bridge.writeFile(chosen, text);
    window.__saved = {chosen, readBack: await bridge.readFile(chosen)};
  })
  .catch((error) => { window.__saved = {error: String(error)}; });
"""


def _accept_dialog(title: str, timeout: float = 15) -> None:
    """Presses Enter in the native dialog once it shows, as a user accepting the proposed file would."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--name", f"^{title}$"], capture_output=True, text=True)
        if found.stdout.strip():
            window = found.stdout.split()[0]
            time.sleep(0.3)
            subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
            subprocess.run(["xdotool", "key", "--window", window, "Return"], check=True)
            return
        time.sleep(0.1)
    raise AssertionError(f"no '{title}' dialog appeared")


def test_a_file_chosen_in_the_save_dialog_can_be_written_and_read(app, tmp_path):
    target = tmp_path / "talk.ruro"
    app.execute(SAVE_THEN_WRITE, str(target), TEXT)
    _accept_dialog("Save File")
    deadline = time.monotonic() + 15
    while (result := app.execute("return window.__saved")) is None and time.monotonic() < deadline:
        time.sleep(0.1)
    assert result == {"chosen": str(target), "readBack": TEXT}
    assert target.read_text(encoding="utf-8") == TEXT
    assert [p.name for p in tmp_path.iterdir()] == ["talk.ruro"]


def test_files_never_chosen_are_refused(app, tmp_path):
    secret = tmp_path / "secret.txt"
    secret.write_text("keep out")
    answers = app.execute_async(
        """
        const [path, done] = arguments;
        const bridge = window.quillcut.hostBridge;
        const outcome = (p) => p.then((value) => ({value}), (error) => ({error: String(error)}));
        Promise.all([outcome(bridge.readFile(path)), outcome(bridge.writeFile(path, 'x'))]).then(done);
        """,
        str(secret),
    )
    refused = f"Access denied: {secret} was not chosen in a file dialog"
    assert answers == [{"error": refused}, {"error": refused}]
    assert secret.read_text() == "keep out"
