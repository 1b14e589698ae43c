"""Speakers in the real window: a project of two speakers opens with their names, one is renamed, one
speaker's word is cut, and the subtitles leave with the speakers' names where their turns start."""

from engine.edit.project_file import Project, write_project
from test_kept_time_journey import srt_cues
from test_recent_projects_journey import load_through_the_menu
from ui import answer_file_dialog, click_text, select_words, state, wait_for

NAMES = "return [...document.querySelectorAll('.segment .speaker')].map((label) => label.textContent)"


def two_speakers(words, pauses):
    """The first and last phrases are one speaker's, the middle one, between the pauses, another's;
    a segment per turn, as the speaker labelling makes them."""
    def speaker(w):
        return "Speaker 2" if pauses[0][1] <= w["start"] < pauses[1][0] else "Speaker 1"

    spoken = [{**w, "speaker": speaker(w)} for w in words]
    segments, turn = [], []
    for w in spoken:
        if turn and turn[-1]["speaker"] != w["speaker"]:
            segments.append(turn)
            turn = []
        turn.append(w)
    segments.append(turn)
    return spoken, [
        {"id": i, "start": s[0]["start"], "end": s[-1]["end"], "text": " ".join(w["word"] for w in s), "words": s,
         "speaker": s[0]["speaker"]}
        for i, s in enumerate(segments)
    ]


def test_rename_a_speaker_cut_their_word_and_export_named_subtitles(app, backend_service, spoken_media, fill, tmp_path):
    words, segments = two_speakers(spoken_media["words"], spoken_media["pauses"])
    assert [s["speaker"] for s in segments] == ["Speaker 1", "Speaker 2", "Speaker 1"]
    project = write_project(tmp_path / "interview.ruro", Project(spoken_media["mp4"], {
        "words": words, "segments": segments, "language": "en"}), "2027-01-02T12:00:00.000Z")
    load_through_the_menu(app, project)
    # Cuts wait for the media's length, which the player learns.
    wait_for(lambda: state(app, "duration")["duration"], timeout=120, what="the media's length")
    assert wait_for(lambda: app.execute(NAMES) or None, what="the speakers' names") == ["Speaker 1", "Speaker 2", "Speaker 1"]

    # Renaming the second speaker from their name in the transcript.
    click_text(app, ".segment .speaker", "Speaker 2")
    fill(app, "Speaker name", "Diane")
    click_text(app, ".speaker-bar button", "Rename")
    assert wait_for(lambda: app.execute(NAMES) == ["Speaker 1", "Diane", "Speaker 1"] and app.execute(NAMES),
                    what="the new name in the transcript")

    # Cutting the first speaker's second word: a click selects it, the selection toolbar cuts it.
    second = 1
    select_words(app, second, second)
    click_text(app, ".selection-toolbar button", "Cut")
    cut = wait_for(lambda: state(app, "cutRanges")["cutRanges"], what="the cut")
    assert len(cut) == 1 and cut[0]["start"] <= words[second]["start"] and cut[0]["end"] >= words[second]["end"]

    click_text(app, "button", "Export")
    fill(app, "Transcript format", "srt")
    assert app.execute("return document.querySelector('.export-transcript input[type=checkbox]').checked")
    click_text(app, ".export-transcript button", "Export")
    target = tmp_path / "interview.srt"
    answer_file_dialog("Save File", str(target))
    written = srt_cues(wait_for(lambda: target.is_file() and target.read_text(), what="the subtitles"))

    # A cue per turn, each short enough for one, the cut word left out of the first.
    turns = [[w["word"] for w in s["words"] if w is not words[second]] for s in segments]
    assert [text for _, _, text in written] == [
        f"Speaker 1: {' '.join(turns[0])}", f"Diane: {' '.join(turns[1])}", f"Speaker 1: {' '.join(turns[2])}"]
    # The cut word's time is gone from the subtitles: the second turn starts that much earlier.
    cut_length = cut[0]["end"] - cut[0]["start"]
    assert abs(written[1][0] - (segments[1]["start"] - cut_length)) < 0.002
