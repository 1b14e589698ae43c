"""The window's life with its page, as the host runs it: the window manager's close asks the page
first, and a web process that ends abnormally gets the interface loaded again, which then offers
the autosave written before the crash."""

import ctypes
import json
import os
import signal
import subprocess
import time
from pathlib import Path

from ui import app_is_gone, click_text, wait_for
from webdriver import WebDriverError

WORDS = [{"word": "unsaved", "start": 0.0, "end": 0.6, "confidence": 0.9}]


def children(pid: int) -> list[int]:
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.append(int(entry.name))
    return found


def command_line(pid: int) -> str:
    try:
        return (Path("/proc") / str(pid) / "cmdline").read_bytes().replace(b"\0", b" ").decode()
    except OSError:
        return ""


def process_under_driver(driver_url: str, name: str) -> int:
    """A process named `name` under this test's driver (other runs may have windows of their own)."""
    port = driver_url.rsplit(":", 1)[1]
    pending = [pid for pid in map(int, filter(str.isdigit, os.listdir("/proc"))) if f"--port={port}" in command_line(pid)]
    while pending:
        pid = pending.pop()
        if name in command_line(pid).split(" ")[0]:
            return pid
        pending.extend(children(pid))
    raise AssertionError(f"no {name} under the driver")


def close_like_a_window_manager(app_pid: int) -> None:
    """Sends the app's windows the window manager's close request (WM_DELETE_WINDOW)."""
    windows = subprocess.run(["xdotool", "search", "--pid", str(app_pid)], capture_output=True, text=True).stdout.split()
    assert windows, "the app has no window"
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

    display = x11.XOpenDisplay(None)
    try:
        for window in map(int, windows):
            event = ClientMessage(type=33, window=window, format=32,
                                  message_type=x11.XInternAtom(display, b"WM_PROTOCOLS", 0))
            event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


def dialog_text(app) -> str:
    try:
        return app.execute("return document.querySelector('[role=dialog]')?.textContent ?? ''")
    except (OSError, WebDriverError):
        return ""  # the page is being loaded again


def test_the_window_managers_close_asks_the_page_and_closes_when_it_quits(app, driver_url):
    app.execute(
        """
        const store = window.quillcut.store;
        store.loadVideo('/media/never-saved.wav');
        store.setTranscription({words: arguments[0], segments: [{id: 0, start: 0, end: 0.6, text: '', words: arguments[0]}],
                                language: 'en'});
        """,
        WORDS,
    )
    app_pid = process_under_driver(driver_url, "quillcut")
    close_like_a_window_manager(app_pid)
    assert "Save changes first?" in wait_for(lambda: dialog_text(app), what="the unsaved-changes question")
    click_text(app, "button", "Cancel")
    assert not app_is_gone(app)

    close_like_a_window_manager(app_pid)
    wait_for(lambda: "Save changes first?" in dialog_text(app), what="the question again")
    try:
        click_text(app, "button", "Don't Save")
    except (OSError, WebDriverError):
        pass  # the window may go before the driver has its answer
    wait_for(lambda: app_is_gone(app), what="the window to close")


def window_titles(app_pid: int) -> list[str]:
    windows = subprocess.run(["xdotool", "search", "--pid", str(app_pid)], capture_output=True, text=True).stdout.split()
    return [subprocess.run(["xdotool", "getwindowname", w], capture_output=True, text=True).stdout.strip() for w in windows]


def test_a_crashed_page_is_loaded_again_with_the_autosave_kept_for_it(app, driver_url, app_home):
    """The driver ends its session when the page crashes, so the page that comes back is seen
    through the window title it sets when it starts; the recovery dialog then shown on start is the
    one the restart journey checks."""
    app_pid = process_under_driver(driver_url, "quillcut")
    app.execute_async("window.quillcut.hostBridge.setWindowTitle('before the crash').then(() => arguments[0](null))")
    assert "before the crash" in window_titles(app_pid)
    payload = {"savedAt": int(time.time() * 1000), "videoPath": "/media/before-the-crash.wav", "words": WORDS}
    app.execute_async(
        "window.quillcut.hostBridge.writeAutosave(arguments[0]).then(() => arguments[1](null))", json.dumps(payload)
    )
    crashed = process_under_driver(driver_url, "WebKitWebProcess")
    os.kill(crashed, signal.SIGKILL)

    def restarted() -> bool:
        try:
            return process_under_driver(driver_url, "WebKitWebProcess") != crashed
        except AssertionError:
            return False  # not started yet

    wait_for(restarted, what="a new web process")
    wait_for(lambda: "before the crash" not in window_titles(app_pid), what="the interface to start again and name the window")
    assert "Quillcut" in window_titles(app_pid)
    autosave = Path(app_home["XDG_DATA_HOME"]) / "com.quillcut.app" / "autosave.json"
    assert json.loads(autosave.read_text())["videoPath"] == "/media/before-the-crash.wav"
