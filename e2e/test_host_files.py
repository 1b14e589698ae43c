"""Text files through the host: a native save dialog grants the path, writes replace whole files."""

from ui import answer_file_dialog, wait_for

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


def test_a_file_chosen_in_the_save_dialog_can_be_written_and_read(app, tmp_path):
    target = tmp_path / "talk.ruro"
    app.execute(SAVE_THEN_WRITE, str(target), TEXT)
    answer_file_dialog("Save File", str(target))
    result = wait_for(lambda: app.execute("return window.__saved"), what="the saved file")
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
