"""Trimming pauses in one pass: detect, apply as a group, undo it whole, re-apply with other buffers."""

import pytest

from ui import click_text, state, wait_for


def panel_text(app) -> str:
    return app.execute("return document.querySelector('.side-panel').textContent")


def spans(cuts, group=None):
    return [(c["start"], c["end"]) for c in cuts if c.get("trimGroupId") == group]


def test_pauses_become_one_undoable_group_that_reapplies_alone(app, backend_service, spoken_media, open_media, fill):
    open_media(app, spoken_media["wav"], spoken_media["words"])
    # A cut of the user's own, which no pass may touch.
    app.execute("window.quillcut.store.addZone('cut', 0.02, 0.06)")
    click_text(app, "button", "Trim Silence")

    click_text(app, "button", "Detect Pauses")
    wait_for(lambda: "Detected 2 pause ranges." in panel_text(app), what="the detected pauses")
    assert panel_text(app).count("Detected 2 pause ranges") == 1
    click_text(app, "button", "Apply As New Group")

    pauses = spoken_media["pauses"]
    cuts = state(app, "cutRanges")["cutRanges"]
    made = spans(cuts, "trimgrp_1")
    # The service finds the silence within a few hundredths of its true edges; the buffers keep 80 and 120 ms of it.
    assert made == [pytest.approx((start + 0.08, end - 0.12), abs=0.05) for start, end in pauses]
    assert spans(cuts) == [(0.02, 0.06)]
    assert "Applied 2 cut ranges as Pause trim 1. Undo will revert this pass in one step." in panel_text(app)
    assert "2 cuts · 2 source pauses" in panel_text(app)
    # The edit keeps the media less every cut: the user's cut and the two pauses leave four spans.
    assert app.execute("return window.quillcut.store.getKeepSegments().length") == 4

    app.execute("window.quillcut.store.undo()")
    assert state(app, "cutRanges", "silenceTrimGroups") == {"cutRanges": [cuts[0]], "silenceTrimGroups": []}
    assert "Reapply Group" not in panel_text(app)
    app.execute("window.quillcut.store.redo()")
    assert state(app, "cutRanges")["cutRanges"] == cuts

    click_text(app, "button", "Edit group")
    assert "Loaded Pause trim 1 for editing. Adjust settings and reapply." in panel_text(app)
    fill(app, "Buffer after (ms, +shrink / -expand)", "0")
    click_text(app, "button", "Reapply Group")

    again = state(app, "cutRanges")["cutRanges"]
    assert spans(again) == [(0.02, 0.06)]
    assert [start for start, _ in spans(again, "trimgrp_1")] == [start for start, _ in made]
    assert [end for _, end in spans(again, "trimgrp_1")] == [pytest.approx(end + 0.12) for _, end in made]
    assert "Reapplied Pause trim 1 with 2 cut ranges." in panel_text(app)
