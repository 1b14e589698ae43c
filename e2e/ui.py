"""Acting in the real window the way a user does: clicks, keys, native dialogs, waiting."""

import json
import subprocess
import time

from test_support.waiting import wait_for
from webdriver import Session, WebDriverError

KEYS = {"Delete": "\ue017", "Escape": "\ue00c", "Enter": "\ue007", "Control": "\ue009", "Shift": "\ue008"}


def app_is_gone(app: Session) -> bool:
    """Whether the app's window has gone (the driver no longer reaches its page)."""
    try:
        app.execute("return 1")
        return False
    except (WebDriverError, OSError):
        return True


def dialog(app: Session) -> dict | None:
    """The application's dialog on top: its title, text and buttons; None without one."""
    return app.execute(
        """
        const cards = [...document.querySelectorAll('[role=dialog]')];
        const card = cards[cards.length - 1];
        if (!card) return null;
        return {
          title: card.getAttribute('aria-label'),
          text: card.querySelector('.dialog-text p')?.textContent ?? card.querySelector('.dialog-text').textContent,
          details: card.querySelector('.dialog-text details pre')?.textContent ?? null,
          buttons: [...card.querySelectorAll('button')].map((b) => b.textContent),
        };
        """
    )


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


def select_words(app: Session, first: int, last: int) -> None:
    """Presses on the first word and drags over the others to the last, as with the mouse."""
    app.execute(
        """
        const [first, last] = arguments;
        const word = (i) => document.querySelector(`.word[data-index="${i}"]`);
        const fire = (el, type) => el.dispatchEvent(new MouseEvent(type, {bubbles: true, cancelable: true, view: window}));
        fire(word(first), 'mousedown');
        for (let i = first + 1; i <= last; i++) fire(word(i), 'mouseover');
        fire(word(last), 'mouseup');
        fire(word(last), 'click');
        return null;
        """,
        first,
        last,
    )


def press(app: Session, *keys: str) -> None:
    """Presses keys together (modifiers first) through WebDriver's input actions."""
    codes = [KEYS.get(k, k) for k in keys]
    actions = [{"type": "keyDown", "value": c} for c in codes] + [{"type": "keyUp", "value": c} for c in reversed(codes)]
    app.command("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": actions}]})
    app.command("DELETE", "/actions")


def drag(app: Session, start: tuple[float, float], end: tuple[float, float]) -> None:
    """Presses the left button at `start` and releases it at `end` (page coordinates) with the pointer,
    through WebDriver's input actions; the same point twice is a click."""
    point = lambda x, y: {"type": "pointerMove", "x": round(x), "y": round(y), "origin": "viewport"}  # noqa: E731
    mouse = [point(*start), {"type": "pointerDown", "button": 0}]
    if end != start:
        mouse += [point((start[0] + end[0]) / 2, (start[1] + end[1]) / 2), point(*end)]
    mouse.append({"type": "pointerUp", "button": 0})
    app.command("POST", "/actions", {"actions": [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                                                  "actions": mouse}]})
    app.command("DELETE", "/actions")


def _xdotool(*args: str) -> str:
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.strip()


def _typed_location(window: str) -> str:
    """What the dialog's location field holds, copied out through the clipboard; empty while the
    dialog has not got to the copy yet."""
    subprocess.run(["xclip", "-selection", "clipboard", "-i", "/dev/null"], check=True)
    _xdotool("key", "--window", window, "ctrl+a", "ctrl+c")
    try:
        return wait_for(lambda: subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, text=True).stdout,
                        timeout=5, every=0.1, what="the location field's text")
    except AssertionError:
        return ""


def _focused_dialog(title: str, timeout: float) -> str:
    """The native dialog named `title` once it has the input focus.

    Under load a dialog can be mapped before it takes the keyboard, and keys sent before then are lost.
    """
    window = wait_for(lambda: _xdotool("search", "--name", f"^{title}$").split(), timeout, what=f"the '{title}' dialog")[0]

    def focused() -> bool:
        _xdotool("windowfocus", "--sync", window)
        return _xdotool("getwindowfocus") == window

    wait_for(focused, timeout, what=f"the '{title}' dialog to take the keyboard")
    return window


def _type_location(window: str, title: str, path: str, timeout: float, keys_after: tuple[str, ...] = ()) -> None:
    """Types a full path into the dialog's location field, then the keys, again until the field holds it."""
    deadline = time.monotonic() + timeout
    while True:
        _xdotool("key", "--window", window, "ctrl+l")
        _xdotool("key", "--window", window, "ctrl+a")
        _xdotool("type", "--window", window, "--delay", "5", path)
        if keys_after:
            _xdotool("key", "--window", window, *keys_after)
        if _typed_location(window) == path:
            return
        if time.monotonic() > deadline:
            raise AssertionError(f"the '{title}' dialog never held the typed path {path!r}")


def _press_until_gone(window: str, title: str, keys: tuple[str, ...], timeout: float) -> None:
    """Presses the keys until the dialog has gone: they may come while it still reads the typed folder, and be lost."""
    deadline = time.monotonic() + timeout
    while True:
        _xdotool("key", "--window", window, *keys)
        try:
            wait_for(lambda: window not in _xdotool("search", "--name", f"^{title}$").split(), timeout=3, every=0.1)
            return
        except AssertionError:
            if time.monotonic() > deadline:
                raise AssertionError(f"the '{title}' dialog would not accept what was typed") from None


def answer_file_dialog(title: str, path: str, timeout: float = 60) -> None:
    """Types a full path into the native file dialog named `title` and accepts it once it reads back right."""
    window = _focused_dialog(title, timeout)
    _type_location(window, title, path, timeout)
    _press_until_gone(window, title, ("End", "Return"), timeout)


def answer_folder_dialog(title: str, folder: str, timeout: float = 60) -> None:
    """Types a folder's full path into the native folder dialog named `title` and chooses it. The dialog
    offers the rest of a folder's name as selected text while it is typed, which is deleted first."""
    window = _focused_dialog(title, timeout)
    _type_location(window, title, folder, timeout, keys_after=("Delete",))
    _press_until_gone(window, title, ("End", "Return"), timeout)


def state(app: Session, *fields: str):
    """Fields of the editor store, as JSON values."""
    return json.loads(
        app.execute(
            "const s = window.quillcut.store.getState(); return JSON.stringify(Object.fromEntries(arguments[0].map((f) => [f, s[f]])))",
            list(fields),
        )
    )


# Whether the timeline shows its waveform and the overlay that takes the pointer.
TIMELINE_SHOWN = "return Boolean(document.querySelector('.timeline-canvas') && document.querySelector('.timeline-overlay'))"
