"""Caption writers and the caption script: exact text, what real ffmpeg reads back, failures."""

import json
import subprocess

import pytest

from engine.base.errors import EngineError
from engine.export.captions import CaptionStyle, Cue, build_cues, write_ass, write_srt, write_vtt
from engine.export.transcript_text import write_text
from script_runs import host_command, run_script

SCRIPT = "caption_generator.py"


def word(text, start, end, speaker=None):
    spoken = {"word": text, "start": start, "end": end, "confidence": 0.9}
    return spoken if speaker is None else {**spoken, "speaker": speaker}


# Five words, the second deleted, two per line: cues "So we", "start now".
WORDS = [word(" So", 0.0, 0.4), word(" um", 0.5, 0.9), word(" we", 1.0, 1.25), word(" start", 3725.5, 3726.0), word("now", 3726.1, 3727.25)]

EXPECTED = {
    "srt": "1\n00:00:00,000 --> 00:00:01,250\nSo we\n\n2\n01:02:05,500 --> 01:02:07,250\nstart now\n",
    "vtt": "WEBVTT\n\n00:00:00.000 --> 00:00:01.250\nSo we\n\n01:02:05.500 --> 01:02:07.250\nstart now\n",
}



@pytest.mark.parametrize("kind", ["srt", "vtt"])
def test_kept_words_become_timed_cues(kind):
    done = run_script(SCRIPT, f"generate_{kind}", json.dumps(WORDS), "[1]", "2")
    assert done.returncode == 0, done.stderr
    assert json.loads(done.stdout) == {"content": EXPECTED[kind]}


def test_ass_carries_style_and_events():
    style = CaptionStyle.from_json({"font_name": "DejaVu Sans", "font_size": None, "font_color": "#ff8000", "bold": True})
    text = write_ass(build_cues(WORDS, [1], 2), style)
    assert "Style: Default,DejaVu Sans,48,&H000080FF," in text
    assert ",-1,0,0,0,100,100," in text  # bold on, italic off
    assert text.endswith(
        "Dialogue: 0,0:00:00.00,0:00:01.25,Default,,0,0,0,,So we\nDialogue: 0,1:02:05.50,1:02:07.25,Default,,0,0,0,,start now\n"
    )


@pytest.mark.parametrize("kind", ["srt", "vtt", "ass"])
def test_ffmpeg_reads_every_cue_back_with_its_times(tmp_path, kind):
    writers = {"srt": write_srt, "vtt": write_vtt, "ass": write_ass}
    cues = build_cues([word(f"w{index}", index * 0.5, index * 0.5 + 0.4) for index in range(7)], [], 3)
    path = tmp_path / f"captions.{kind}"
    path.write_text(writers[kind](cues))
    probed = subprocess.run(
        ["ffprobe", "-v", "error", "-print_format", "json", "-show_packets", str(path)], capture_output=True, text=True, check=True
    )
    packets = json.loads(probed.stdout)["packets"]
    read = [time for p in packets for time in (float(p["pts_time"]), float(p["pts_time"]) + float(p["duration_time"]))]
    assert read == pytest.approx([0.0, 1.4, 1.5, 2.9, 3.0, 3.4], abs=0.011)


@pytest.mark.parametrize(
    ("cue", "srt_time", "vtt_text", "ass_text"),
    [
        # 1.001 in binary is just below itself; flooring its milliseconds would print 1.000.
        (Cue(1.001, 2.0, "a"), "00:00:01,001 --> 00:00:02,000", "a", "0:00:01.00,0:00:02.00,Default,,0,0,0,,a"),
        (Cue(-0.2, 0.0, "x < y & z -->"), "00:00:00,000 --> 00:00:00,000", "x &lt; y &amp; z --&gt;", ",x < y & z -->"),
        (Cue(0.0, 1.0, r"{\b1}bold\N"), "00:00:00,000 --> 00:00:01,000", r"{\b1}bold\N", ",(\\\u2060b1)bold\\\u2060N"),
    ],
)
def test_times_and_text_are_safe_in_each_format(cue, srt_time, vtt_text, ass_text):
    assert write_srt([cue]).splitlines()[1] == srt_time
    assert write_vtt([cue]).splitlines()[3] == vtt_text
    assert write_ass([cue]).splitlines()[-1].endswith(ass_text)


def test_cues_skip_deleted_and_blank_words_and_never_end_before_they_start():
    words = [word(" a\nb ", 2.0, 1.5), word("  ", 2.0, 2.1), word("c", 2.2, 2.3), word("d", 3.0, 3.1)]
    assert build_cues(words, [3, 99], 8) == [Cue(2.0, 2.3, "a b c")]
    assert build_cues(words, range(4), 8) == []
    assert (write_srt([]), write_vtt([])) == ("", "WEBVTT\n")


@pytest.mark.parametrize(
    ("args", "reason"),
    [
        (["generate_srt", json.dumps(WORDS), "null", "0"], "Words per line must be at least 1, got 0"),
        (["generate_vtt", json.dumps(WORDS), "[1.5]", "8"], "deletedIndices must be a list of whole numbers"),
        (["generate_srt", "[{]", "null", "8"], "words is not valid JSON"),
        (["generate_srt", json.dumps([{"word": "a", "end": 1}]), "null", "8"], "Word 0 has no start time"),
        (["generate_vtt", '[{"word": "a", "start": 0, "end": Infinity}]', "null", "8"], "Word 0 has no end time"),
        (["generate_ass", json.dumps(WORDS), "null", "8", '{"font_color": "red"}'], "font_color must look like #rrggbb, got 'red'"),
        (["generate_ass", json.dumps(WORDS), "null", "8", '{"font_size": 0}'], "font_size must be a whole number above 0"),
    ],
)
def test_bad_arguments_fail_with_a_reason_and_no_output(args, reason):
    done = run_script(SCRIPT, *args)
    assert (done.returncode, done.stdout) == (1, "")
    assert reason in done.stderr


def test_save_captions_writes_the_whole_file_or_nothing(tmp_path):
    target = tmp_path / "talk.srt"
    target.write_text("old captions")
    target.chmod(0o640)
    done = run_script(SCRIPT, "save_captions", EXPECTED["srt"], str(target))
    assert json.loads(done.stdout) == {"output_path": str(target)}
    assert (target.read_text(), target.stat().st_mode & 0o777) == (EXPECTED["srt"], 0o640)

    # A new file gets the mode a plain write would give it, not the private mode of a temporary file.
    plain, fresh = tmp_path / "plain.txt", tmp_path / "fresh.vtt"
    plain.write_text("")
    run_script(SCRIPT, "save_captions", "WEBVTT\n", str(fresh))
    assert fresh.stat().st_mode == plain.stat().st_mode
    plain.unlink()
    fresh.unlink()

    failed = run_script(SCRIPT, "save_captions", "1\n", str(tmp_path / "missing" / "talk.srt"))
    assert (failed.returncode, failed.stdout) == (1, "")
    assert "the folder" in failed.stderr and "does not exist" in failed.stderr
    assert sorted(path.name for path in tmp_path.iterdir()) == ["talk.srt"]


def test_style_defaults_fill_what_is_not_given():
    assert CaptionStyle.from_json(None) == CaptionStyle.from_json({"font_name": None, "bold": None}) == CaptionStyle()
    with pytest.raises(EngineError, match="bold must be true or false"):
        CaptionStyle.from_json({"bold": "yes"})


def test_the_host_reaches_the_writers_with_its_defaults():
    nine = [word(f"w{index}", index, index + 0.5) for index in range(9)]
    srt = host_command("generate_srt", {"words": nine})
    assert srt.returncode == 0, srt.stderr
    assert json.loads(srt.stdout).count(" --> ") == 2  # eight words per cue unless told otherwise

    ass = host_command("generate_ass", {"words": nine, "deletedIndices": [8], "wordsPerLine": 4, "style": {"bold": True}})
    text = json.loads(ass.stdout)
    assert "Style: Default,Arial,48,&H00FFFFFF," in text and ",-1,0,0,0,100,100," in text
    assert text.count("Dialogue:") == 2


# Diane says three words, Sam two, Diane one; three words a line. "um" (index 4) is cut.
DIALOGUE = [word("Hi", 0, 0.5, "Diane"), word("and", 0.6, 0.9, "Diane"), word("welcome.", 1, 1.5, "Diane"),
            word("Thanks", 2, 2.4, "Sam"), word("um", 2.5, 2.7, "Sam"), word("Diane.", 2.8, 3.2, "Sam"),
            word("So", 4, 4.3, "Diane")]


def test_a_cue_never_mixes_two_speakers():
    assert [(c.text, c.speaker) for c in build_cues(DIALOGUE, [4], 3)] == [
        ("Hi and welcome.", "Diane"), ("Thanks Diane.", "Sam"), ("So", "Diane")]
    # Only the count of words starts a new cue within one speaker's turn.
    assert [c.text for c in build_cues(DIALOGUE, [4], 2)] == ["Hi and", "welcome.", "Thanks Diane.", "So"]


def test_speakers_are_named_where_their_turn_starts_or_as_voices():
    cues = build_cues(DIALOGUE, [4], 2)
    assert [block.splitlines()[2] for block in write_srt(cues, speakers=True).split("\n\n")] == [
        "Diane: Hi and", "welcome.", "Sam: Thanks Diane.", "Diane: So"]
    assert write_vtt(cues, speakers=True).split("\n\n")[1:] == [
        "00:00:00.000 --> 00:00:00.900\n<v Diane>Hi and", "00:00:01.000 --> 00:00:01.500\n<v Diane>welcome.",
        "00:00:02.000 --> 00:00:03.200\n<v Sam>Thanks Diane.", "00:00:04.000 --> 00:00:04.300\n<v Diane>So\n"]
    assert write_ass(cues, speakers=True).splitlines()[-2:] == [
        "Dialogue: 0,0:00:02.00,0:00:03.20,Default,Sam,0,0,0,,Sam: Thanks Diane.",
        "Dialogue: 0,0:00:04.00,0:00:04.30,Default,Diane,0,0,0,,Diane: So"]
    # Without being asked, or without speakers, the writers name nobody.
    assert "Diane" not in write_srt(cues).replace("Thanks Diane.", "")
    assert write_srt(build_cues(WORDS, [1], 2), speakers=True) == EXPECTED["srt"]


@pytest.mark.parametrize(
    ("name", "srt_line", "vtt_line", "ass_event"),
    [
        ("  Dr.\n Jo ", "Dr. Jo: hi", "<v Dr. Jo>hi", "Default,Dr. Jo,0,0,0,,Dr. Jo: hi"),
        ("A <b> & C", "A <b> & C: hi", "<v A &lt;b&gt; &amp; C>hi", "Default,A <b> & C,0,0,0,,A <b> & C: hi"),
        ("Smith, Jo", "Smith, Jo: hi", "<v Smith, Jo>hi", "Default,Smith  Jo,0,0,0,,Smith, Jo: hi"),
    ],
)
def test_names_are_safe_in_each_format(name, srt_line, vtt_line, ass_event):
    cues = build_cues([word("hi", 0, 1, name)])
    assert write_srt(cues, speakers=True).splitlines()[2] == srt_line
    assert write_vtt(cues, speakers=True).splitlines()[3] == vtt_line
    assert write_ass(cues, speakers=True).splitlines()[-1].endswith(ass_event)


def test_a_speaker_that_is_no_name_fails_with_the_word():
    with pytest.raises(EngineError, match="Word 0 has a speaker that is not a name"):
        build_cues([{**word("hi", 0, 1), "speaker": 3}])


@pytest.mark.parametrize(
    ("words", "deleted", "speakers", "text"),
    [
        (DIALOGUE, [4, 99], True, "Diane: Hi and welcome.\n\nSam: Thanks Diane.\n\nDiane: So\n"),
        (DIALOGUE, [4], False, "Hi and welcome. Thanks Diane. So"),
        (WORDS, [1], True, "So we start now"),
        # A stretch nobody was named for is a paragraph without a name.
        ([word("Intro", 0, 1), *DIALOGUE[:1]], [], True, "Intro\n\nDiane: Hi\n"),
    ],
)
def test_the_text_transcript_is_one_line_or_turns_named_by_speaker(words, deleted, speakers, text):
    assert write_text(words, deleted, speakers) == text
