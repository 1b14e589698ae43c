"""A recording made of a track per voice, dropped onto the real window together and edited as one:
each voice is a speaker, renamed, cut from and exported with named subtitles, and muted."""

import pytest

from generated_media import probe_duration, rms_db
from recorded_tracks import conversation, track_file
from test_kept_time_journey import srt_cues
from test_media_layout_journey import export_to
from ui import answer_file_dialog, click_text, select_words, state, wait_for

LATE = 0.75


@pytest.fixture(scope="module")
def interview(tmp_path_factory) -> dict:
    """The host's track, and the guest's, whose recorder ran 0.75 s before the conversation began."""
    talk = conversation(tmp_path_factory.mktemp("interview"))
    return {"turns": talk["turns"], "host": track_file(talk, "host", 0, "Diane.wav"), "guest": track_file(talk, "guest", LATE, "Sam.wav")}


def test_tracks_dropped_together_open_as_one_mix_with_a_voice_each(app, drop, backend_service, interview, fill, tmp_path):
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

    # Renamed in the transcript, the guest's voice is renamed in the Tracks panel too, in one step.
    click_text(app, ".segment .speaker", "Sam")
    fill(app, "Speaker name", "Samuel")
    click_text(app, ".speaker-bar button", "Rename")
    wait_for(lambda: [t["speaker"] for t in state(app, "tracks")["tracks"]] == ["Diane", "Samuel"], what="the track renamed")

    # One of the guest's words is cut from the mix; the MP3 and its subtitles leave without it.
    words = state(app, "words")["words"]
    cut_word = next(i for i, w in enumerate(words) if w.get("speaker") == "Samuel" and i > 0 and words[i - 1].get("speaker") == "Samuel")
    select_words(app, cut_word, cut_word)
    click_text(app, ".selection-toolbar button", "Cut")
    cut = wait_for(lambda: state(app, "cutRanges")["cutRanges"], what="the cut")[0]
    click_text(app, "button", "Export")
    fill(app, "Format", "mp3")
    export_to(app, tmp_path / "interview.mp3", "Export MP3")
    assert probe_duration(tmp_path / "interview.mp3") == pytest.approx(opened["duration"] - (cut["end"] - cut["start"]), abs=0.08)
    fill(app, "Transcript format", "srt")
    click_text(app, ".export-transcript button", "Export")
    subtitles = tmp_path / "interview.srt"
    answer_file_dialog("Save File", str(subtitles))
    cues = [text for _, _, text in srt_cues(wait_for(lambda: subtitles.is_file() and subtitles.read_text(), what="the subtitles"))]
    assert {cue.split(":")[0] for cue in cues if ":" in cue} == {"Diane", "Samuel"}

    # Muting the guest makes another mix, where the guest's turn is silent and the host's is as it was.
    click_text(app, "button", "Tracks")
    click_text(app, ".track-row:nth-child(2) label", "Mute")
    muted = wait_for(lambda: (path := state(app, "videoPath")["videoPath"]) != opened["videoPath"] and path, what="the mix without Sam")
    host_turn, guest_turn = interview["turns"]["host"][1], interview["turns"]["guest"][1]

    def level(mix: str, turn: tuple[float, float]) -> float:
        return rms_db(mix, turn[0] + 0.1, turn[1] - turn[0] - 0.2)

    assert level(muted, guest_turn) < level(opened["videoPath"], guest_turn) - 15
    assert level(muted, host_turn) == pytest.approx(level(opened["videoPath"], host_turn), abs=0.5)
