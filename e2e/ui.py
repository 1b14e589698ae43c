"""Acting in the real window the way a user does: clicks, keys, native dialogs, waiting."""

import json
import subprocess
import time

from webdriver import Session

KEYS = {"Delete": "\ue017", "Escape": "\ue00c", "Enter": "\ue007", "Control": "\ue009", "Shift": "\ue008"}


def wait_for(check, timeout: float = 30, every: float = 0.2, what: str = "the condition"):
    """Polls `check` until it gives a truthy value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(every)


def click_text(app: Session, selector: str, text: str) -> None:
    """Clicks the first element matching `selector` whose text or accessible label is `text`."""
    found = app.execute(
        """
        const [selector, text] = arguments;
        const el = [...document.querySelectorAll(selector)]
          .find((e) => (e.getAttribute('aria-label') ?? e.textContent.trim()) === text);
        if (!el) return false;
        el.click();
        return true;
        """,
        selector,
        text,
    )
    assert found, f"no {selector} reading {text!r}"


def press(app: Session, *keys: str) -> None:
    """Presses keys together (modifiers first) through WebDriver's input actions."""
    codes = [KEYS.get(k, k) for k in keys]
    actions = [{"type": "keyDown", "value": c} for c in codes] + [{"type": "keyUp", "value": c} for c in reversed(codes)]
    app.command("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": actions}]})
    app.command("DELETE", "/actions")


def answer_file_dialog(title: str, path: str, timeout: float = 20) -> None:
    """Types a full path into the native file dialog named `title` and accepts it."""
    window = wait_for(
        lambda: subprocess.run(["xdotool", "search", "--name", f"^{title}$"], capture_output=True, text=True).stdout.split(),
        timeout,
        what=f"the '{title}' dialog",
    )[0]
    time.sleep(0.4)
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
    subprocess.run(["xdotool", "key", "--window", window, "ctrl+l"], check=True)
    time.sleep(0.2)
    subprocess.run(["xdotool", "key", "--window", window, "ctrl+a"], check=True)
    subprocess.run(["xdotool", "type", "--window", window, "--delay", "5", path], check=True)
    time.sleep(0.2)
    subprocess.run(["xdotool", "key", "--window", window, "Return"], check=True)


def state(app: Session, *fields: str):
    """Fields of the editor store, as JSON values."""
    return json.loads(
        app.execute(
            "const s = window.quillcut.store.getState(); return JSON.stringify(Object.fromEntries(arguments[0].map((f) => [f, s[f]])))",
            list(fields),
        )
    )
