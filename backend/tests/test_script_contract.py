"""The script contract, checked on a real child process as the host runs it."""

import json
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest

BACKEND = Path(__file__).resolve().parents[1]

SCRIPT = textwrap.dedent(
    """
    import os, sys
    sys.path.insert(0, sys.argv.pop(1))
    from engine.base.errors import EngineError
    from engine.base.script import main, optional

    def greet(name, title):
        print("library chatter on stdout")
        os.write(1, b"C-level chatter on fd 1\\n")
        return {"text": f"{optional(title) or 'Hello'} {name}", "ratio": float("nan")}

    def refuse(reason):
        raise EngineError(reason)

    def crash():
        raise ValueError("boom")

    main({"greet": greet, "refuse": refuse, "crash": crash})
    """
)


@pytest.fixture(scope="module")
def script(tmp_path_factory):
    path = tmp_path_factory.mktemp("script") / "sample.py"
    path.write_text(SCRIPT)
    return path


def run(script, *args):
    return subprocess.run(
        [sys.executable, str(script), str(BACKEND), *args], capture_output=True, text=True, stdin=subprocess.DEVNULL
    )


@pytest.mark.parametrize(
    ("args", "code", "answer", "stderr_has"),
    [
        (["greet", "Ann Lee \"x\"", "null"], 0, {"text": 'Hello Ann Lee "x"', "ratio": None}, "chatter"),
        (["greet", "Ann", "Dr."], 0, {"text": "Dr. Ann", "ratio": None}, "C-level chatter"),
        (["refuse", "the model is missing"], 1, None, "the model is missing"),
        (["crash"], 1, None, "ValueError: boom"),
        (["greet", "only-one"], 1, None, "greet takes (name, title), got 1 argument(s)"),
        (["nope"], 2, None, "Unknown function nope"),
    ],
)
def test_one_json_answer_or_a_reason_on_stderr(script, args, code, answer, stderr_has):
    done = run(script, *args)
    assert done.returncode == code
    assert stderr_has in done.stderr
    if answer is None:
        assert done.stdout == ""
    else:
        assert json.loads(done.stdout) == answer
