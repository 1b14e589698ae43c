"""What a page cannot make the host do, even with script of its own: write a file the user did not
choose, delete a folder that is no listed model, or send data to an address that is no AI provider."""

import json

CALL = """
const [name, args, done] = arguments;
window.webkit.messageHandlers.command.postMessage({name, args})
  .then((value) => done({value}), (error) => done({error: error.message}));
"""


def test_host_commands_refuse_what_the_user_never_chose(app, tmp_path):
    startup = tmp_path / ".bashrc"
    startup.write_text("keep me")
    models_elsewhere = tmp_path / "precious"
    models_elsewhere.mkdir()
    deep = "[" * 50000 + "]" * 50000

    asked = {
        "captions onto a startup file": ("save_captions", {"content": "rm -rf ~", "outputPath": str(startup)}),
        "a folder that is no model": ("delete_model", {"path": str(models_elsewhere)}),
        "a completion to a stranger": ("ai_complete", {"prompt": "p", "provider": "ollama", "baseUrl": "http://evil.example"}),
    }
    answers = {case: app.execute_async(CALL, name, args) for case, (name, args) in asked.items()}
    assert answers == {
        "captions onto a startup file": {"error": f"Access denied: {startup} was not chosen in a file dialog"},
        "a folder that is no model": {
            "error": f"Python script failed: Failed to delete model: {models_elsewhere} is not one of the listed models"},
        "a completion to a stranger": {"error": "Access denied: http://evil.example is not the address of an AI provider"},
    }
    assert startup.read_text() == "keep me" and models_elsewhere.is_dir()

    # Arguments nested 50,000 deep are answered with a sentence: WebKit drops such a message
    # unanswered, so the interface's transport refuses it, and the host refuses what it is sent
    # deeper than it reads.
    nested = app.execute_async(
        """
        const [text, done] = arguments;
        window.quillcut.hostBridge.transport.invoke('generate_srt', {words: JSON.parse(text)})
          .then((value) => done({value}), (error) => done({error: error.message}));
        """,
        deep,
    )
    assert nested == {"error": "The message is nested deeper than 64 levels"}
    too_deep_for_the_host = app.execute_async(CALL, "generate_srt", {"words": json.loads("[" * 70 + "]" * 70)})
    assert too_deep_for_the_host == {
        "error": "invalid args for command `generate_srt`: the value is nested deeper than 64 levels"}
