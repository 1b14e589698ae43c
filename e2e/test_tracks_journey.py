"""A recording made of a track per voice, dropped onto the real window together and edited as one."""

import pytest

from generated_media import rms_db
from recorded_tracks import conversation, track_file
from ui import click_text, state, wait_for

LATE = 0.75


@pytest.fixture(scope="module")
def interview(tmp_path_factory) -> dict:
    """The host's track, and the guest's, whose recorder ran 0.75 s before the conversation began."""
    talk = conversation(tmp_path_factory.mktemp("interview"))
    return {"turns": talk["turns"], "host": track_file(talk, "host", 0, "Diane.wav"), "guest": track_file(talk, "guest", LATE, "Sam.wav")}


def test_tracks_dropped_together_open_as_one_mix_with_a_voice_each(app, drop, backend_service, interview):
    drop(interview["host"], interview["guest"])
    opened = wait_for(lambda: (s := state(app, "tracks", "videoPath", "duration"))["tracks"] and s["duration"] and s,
                      what="the tracks' mix in the player")
    assert [(t["speaker"], t["placedBy"]) for t in opened["tracks"]] == [("Diane", "shared start"), ("Sam", "matched sound")]
    assert opened["tracks"][1]["offset"] == pytest.approx(-LATE, abs=0.01)
    assert "/mixes/" in opened["videoPath"]
    # Transcribed as one, each word is given the voice of the track that carries it.
    words = wait_for(lambda: state(app, "words")["words"], timeout=600, what="the mix's transcript")
    turns = interview["turns"]

    def said_by(word: dict) -> str | None:
        middle = (word["start"] + word["end"]) / 2
        return next((who for name, who in (("host", "Diane"), ("guest", "Sam"))
                     if any(start - 0.2 <= middle <= end + 0.2 for start, end in turns[name])), None)

    placed = [(word.get("speaker"), said_by(word)) for word in words if said_by(word)]
    assert sum(given == truth for given, truth in placed) >= 0.95 * len(placed)
    rows = app.execute("return [...document.querySelectorAll('.track-row .panel-note')].map((note) => note.textContent)")
    assert rows == ["Diane.wav — sets the time", "Sam.wav — 0.75 s earlier, found from the sound the tracks share"]

    # Muting the guest makes another mix, where the guest's turn is silent and the host's is as it was.
    click_text(app, ".track-row:nth-child(2) label", "Mute")
    muted = wait_for(lambda: (path := state(app, "videoPath")["videoPath"]) != opened["videoPath"] and path, what="the mix without Sam")
    host_turn, guest_turn = interview["turns"]["host"][1], interview["turns"]["guest"][1]

    def level(mix: str, turn: tuple[float, float]) -> float:
        return rms_db(mix, turn[0] + 0.1, turn[1] - turn[0] - 0.2)

    assert level(muted, guest_turn) < level(opened["videoPath"], guest_turn) - 15
    assert level(muted, host_turn) == pytest.approx(level(opened["videoPath"], host_turn), abs=0.5)
