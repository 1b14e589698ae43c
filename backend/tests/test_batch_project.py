"""An edit's kept words, captions timed to the output, and the project file that carries the edit to the editor."""

import json

import pytest

from engine.audio.silence import Pause
from engine.edit.project_file import Project, TrimGroup, project_record, write_project
from engine.edit.silence_trim import TrimSettings
from engine.edit.spans import Span
from engine.export.edit_outputs import Edit, word_cuts

WORDS = [{"word": w, "start": s, "end": e, "confidence": 0.9} for w, s, e in [
    ("So", 0.0, 0.4), ("um,", 0.5, 0.9), ("we", 1.0, 1.2), ("start", 1.2, 1.6), ("now.", 3.0, 3.5)]]


@pytest.mark.parametrize(("cuts", "deleted", "text"), [
    ((), [], "So um, we start now."),
    # A word counts as deleted only when wholly inside a cut; cuts may overlap and touch.
    ((Span(0.5, 0.9), Span(1.6, 3.0)), [1], "So we start now."),
    ((Span(0.45, 1.0), Span(1.0, 1.4)), [1, 2], "So start now."),
    ((Span(0.0, 10.0),), [0, 1, 2, 3, 4], ""),
])
def test_deleted_words_and_kept_text(cuts, deleted, text):
    edit = Edit(4.0, cuts)
    assert edit.deleted(WORDS) == deleted
    assert edit.kept_text(WORDS) == text


@pytest.mark.parametrize(("cuts", "text"), [
    ((), "Speaker 1: So um,\n\nSpeaker 2: we start\n\nSpeaker 1: now.\n"),
    # With the other speaker's words cut, the first speaker's turns run together.
    ((Span(1.0, 1.6),), "Speaker 1: So um, now.\n"),
])
def test_kept_text_has_a_paragraph_per_speaker_turn(cuts, text):
    words = [{**w, "speaker": f"Speaker {2 if 1.0 <= w['start'] < 2 else 1}"} for w in WORDS]
    assert Edit(4.0, cuts).kept_text(words) == text


def test_captions_are_timed_to_the_edited_output():
    # Cutting "um," (0.5-0.9) and the pause before "now." (1.6-3.0) moves "now." to 1.2-1.7 s.
    edit = Edit(4.0, (Span(0.5, 0.9), Span(1.6, 3.0)))
    (cue,) = edit.output_cues(WORDS)
    assert (cue.start, cue.end, cue.text) == pytest.approx((0.0, 1.7, "So we start now."))


def test_word_cuts_skip_words_too_short_to_cut():
    words = [*WORDS, {"word": "a", "start": 3.5, "end": 3.505}]
    assert word_cuts(words, [1, 5]) == [Span(0.5, 0.9)]


def test_project_numbers_cuts_and_groups_as_the_editor_does(tmp_path):
    pauses = (Pause(1.6, 3.0),)
    group = TrimGroup(pauses, TrimSettings(), (Span(1.68, 2.88),))
    project = Project(tmp_path / "talk.wav", {"words": WORDS, "segments": [], "language": "en"}, "tiny.en",
                      cuts=(Span(0.5, 0.9),), trim_groups=(group,))
    path = write_project(tmp_path / "talk.ruro", project, "2026-01-02T03:04:05.000Z")
    record = json.loads(path.read_text())
    assert path.read_text().startswith('{\n  "version": 1,\n  "videoPath": ')
    assert record == project_record(project, "2026-01-02T03:04:05.000Z")
    assert record["videoPath"] == str(tmp_path / "talk.wav")
    assert record["cutRanges"] == [{"id": "cut_1", "start": 0.5, "end": 0.9},
                                   {"id": "cut_2", "start": 1.68, "end": 2.88, "trimGroupId": "trimgrp_1"}]
    (stored,) = record["silenceTrimGroups"]
    assert stored["sourceRanges"] == [{"start": 1.6, "end": 3.0, "duration": pytest.approx(1.4)}]
    assert stored["settings"] == {"minSilenceMs": 500, "silenceDb": -35, "preBufferMs": 80, "postBufferMs": 120}
