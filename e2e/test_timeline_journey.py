"""The timeline of a long edit: an overview of the whole media over a detail strip that zooms, a height
dragged and kept across a restart, zooming to the selected words, moving the window from the overview,
and an adjusted view exactly as long as the exported file."""

from pathlib import Path

import pytest

from generated_media import probe_duration
from test_editing_journey import select_words
from test_export_journey import export_through_panel
from ui import click_text, drag, press, state, wait_for

HEIGHT_KEY = "quillcut:timelineHeight"


def rect(app, selector: str) -> dict:
    return app.execute(
        "const r = document.querySelector(arguments[0]).getBoundingClientRect();"
        "return {left: r.left, top: r.top, width: r.width, height: r.height};",
        selector,
    )


def detail_window(app) -> dict:
    """The display seconds the detail strip shows and the timeline's whole length, as the overview tells them."""
    return app.execute(
        "const o = document.querySelector('.timeline-overview');"
        "return o && {start: +o.dataset.windowStart, end: +o.dataset.windowEnd, total: +o.dataset.total};"
    )


def overview_pixel(app, x: float) -> list[int]:
    """The colour of the overview's frame layer at `x` logical pixels from its left, at mid-height."""
    return app.execute(
        """
        const canvas = document.querySelectorAll('.timeline-overview-canvas')[1];
        const ratio = canvas.width / canvas.clientWidth;
        return [...canvas.getContext('2d').getImageData(Math.round(arguments[0] * ratio), Math.round(canvas.height / 2), 1, 1).data];
        """,
        x,
    )


def shown(app) -> bool:
    """Whether the overview and the detail strip are there and laid out."""
    return app.execute(
        "const sized = (selector) => [...document.querySelectorAll(selector)].filter((c) => c.clientWidth > 0).length;"
        "return sized('.timeline-overview-canvas') === 2 && sized('.timeline-canvas') === 1 && sized('.timeline-overlay') === 1"
    )


def without_autosave(app_home) -> None:
    """A window closed with media open may leave an autosave, which would greet the next start with a question."""
    (Path(app_home["XDG_DATA_HOME"]) / "com.quillcut.app" / "autosave.json").unlink(missing_ok=True)


def test_overview_height_zoom_and_moving_the_window(launch_app, app_home, backend_service, spoken_media, open_media):
    words = spoken_media["words"]
    first = launch_app()
    try:
        duration = open_media(first, spoken_media["wav"], words)
        wait_for(lambda: shown(first), timeout=120, what="the overview and the detail strip")
        whole = detail_window(first)
        assert whole["start"] == 0 and whole["end"] == pytest.approx(duration, abs=1e-6), "the detail starts on the whole media"
        # At zoom 1 the frame spans the overview, its left edge drawn at the very start.
        frame = lambda: (lambda r, g, b, _: b > r + 40 and b > g + 20)(*overview_pixel(first, 0))  # noqa: E731
        wait_for(frame, what="the frame drawn on the overview")

        # Dragging the top edge up by 150 pixels makes the timeline, and its detail strip, 150 pixels taller.
        before, detail_before = rect(first, ".timeline-strip"), rect(first, ".timeline-surfaces")
        handle = rect(first, ".resize-handle-row")
        x, y = handle["left"] + handle["width"] / 2, handle["top"] + handle["height"] / 2
        drag(first, (x, y), (x, y - 150))
        after = wait_for(lambda: (r := rect(first, ".timeline-strip"))["height"] > before["height"] and r, what="the taller timeline")
        assert after["height"] == pytest.approx(before["height"] + 150, abs=2)
        wait_for(lambda: rect(first, ".timeline-surfaces")["height"] == pytest.approx(detail_before["height"] + 150, abs=2),
                 what="the taller detail strip")
        kept = float(first.execute("return localStorage.getItem(arguments[0])", HEIGHT_KEY))
        assert kept == pytest.approx(after["height"], abs=1)
    finally:
        first.close()

    without_autosave(app_home)
    app = launch_app()
    try:
        # The height comes back with the next start, before any media is open.
        assert rect(app, ".timeline-strip")["height"] == pytest.approx(kept, abs=1)

        open_media(app, spoken_media["wav"], words)
        wait_for(lambda: shown(app), timeout=120, what="the overview and the detail strip")
        # Three words selected in the transcript, then the shortcut: the detail shows just them, a little to spare.
        select_words(app, 3, 5)
        press(app, "z")
        span = (words[3]["start"], words[5]["end"])
        zoomed = wait_for(lambda: (w := detail_window(app))["end"] - w["start"] < duration / 2 and w, what="the zoomed detail")
        assert zoomed["start"] <= span[0] and zoomed["end"] >= span[1]
        assert zoomed["end"] - zoomed["start"] == pytest.approx((span[1] - span[0]) * 1.1, rel=0.01)

        # A click in the overview at four fifths of the media brings the window there and the playhead with it.
        overview = rect(app, ".timeline-overview")
        at = overview["left"] + overview["width"] * 0.8, overview["top"] + overview["height"] / 2
        drag(app, at, at)
        target = 0.8 * duration
        moved = wait_for(lambda: (w := detail_window(app))["start"] != zoomed["start"] and w, what="the window to move")
        assert moved["end"] - moved["start"] == pytest.approx(zoomed["end"] - zoomed["start"], rel=1e-6), "the zoom stays"
        assert (moved["start"] + moved["end"]) / 2 == pytest.approx(min(target, duration - (moved["end"] - moved["start"]) / 2), abs=0.05)
        wait_for(lambda: state(app, "currentTime")["currentTime"] == pytest.approx(target, abs=0.05), what="the playhead at the click")

        # Dragging in the overview moves the window by the drag, and leaves the playhead where it was.
        start = overview["left"] + overview["width"] * 0.8
        drag(app, (start, at[1]), (start - overview["width"] * 0.5, at[1]))
        dragged = wait_for(lambda: (w := detail_window(app))["start"] < moved["start"] - 1 and w, what="the dragged window")
        assert dragged["start"] == pytest.approx(moved["start"] - duration * 0.5, abs=0.05)
        assert state(app, "currentTime")["currentTime"] == pytest.approx(target, abs=0.05)
    finally:
        app.close()


def test_the_adjusted_view_is_as_long_as_the_exported_file(app, backend_service, spoken_media, open_media, tmp_path):
    duration = open_media(app, spoken_media["wav"], spoken_media["words"])
    wait_for(lambda: shown(app), timeout=120, what="the overview and the detail strip")
    pauses = spoken_media["pauses"]
    app.execute(
        """
        const [pauses, duration] = arguments;
        const store = window.quillcut.store;
        store.addZone("cut", pauses[0][0] + 0.2, pauses[0][1] - 0.2);
        store.addZone("cut", pauses[1][0] + 0.1, pauses[1][1] - 0.1);
        store.addZone("speed", pauses[1][1], duration, 1.5);
        store.addZone("speed", 0.2, pauses[0][0], 0.75);
        """,
        pauses,
        duration,
    )
    click_text(app, ".timeline-controls label", "Show adjusted timeline")
    total = wait_for(lambda: (w := detail_window(app))["total"] < duration - 0.5 and w["total"], what="the adjusted timeline")

    output = tmp_path / "edited.wav"
    export_through_panel(app, output)
    assert total == pytest.approx(probe_duration(output), abs=0.01)
