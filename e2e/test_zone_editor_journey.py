"""Reviewing zones in their panel: a preview plays the zone with its lead-in and lead-out and stops after it."""

import pytest

from ui import click_text, wait_for


def test_a_preview_plays_the_padded_zone_and_stops_at_its_end(app, backend_service, spoken_media, open_media, fill):
    open_media(app, spoken_media["wav"], spoken_media["words"])
    app.execute("window.quillcut.store.addZone('mute', 2, 2.5)")
    click_text(app, "button", "Edit Zones")
    fill(app, "Preview padding", "0.75")
    assert "Mute Zones (1)" in app.execute("return document.querySelector('.side-panel').textContent")

    # Paused is also how the player is before the preview starts: the wait is for a stop after playing. The player's
    # own state says so; its elements also play, muted, once each after loading.
    app.execute("window.__times = []; window.__played = false; window.quillcut.store.subscribe((s) => {"
                " window.__times.push(s.currentTime); window.__played ||= s.isPlaying; })")
    media = "document.querySelector('.player-video.shown')"
    click_text(app, "button", "Preview zone")
    wait_for(lambda: app.execute(f"return window.__played && !window.quillcut.store.getState().isPlaying && {media}.paused"),
             timeout=60, what="the preview to play and stop")

    times = app.execute("return window.__times")
    assert times[0] == pytest.approx(1.25)
    # It ends where the padded zone ends; on the way the engine's own position check may see a frame past
    # it before the preview's pause lands, which the stop then takes back.
    assert times[-1] == pytest.approx(3.25, abs=1e-6) and min(times) == pytest.approx(1.25)
    assert app.execute(f"return {media}.currentTime") == pytest.approx(3.25)
