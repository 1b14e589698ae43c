"""Media information and the scripts' exports of kept spans, checked on generated media with ffprobe and by content.

The "clock" source tells the time in every frame and every beep: the top half of the picture
shows the frame's number in eight black or white blocks (binary, which survives lossy coding), and
the bottom half flashes white exactly while a 1 kHz beep sounds (from 0.52 to 0.64 s after each
whole second). An output is in order when the clock only
moves forward, holds the right spans when every clock reading lies in one, and is in sync when
every flash starts with its beep. Cuts in a video fall on the frame boundary nearest to them.
"""

import json
import subprocess
import wave
from itertools import pairwise

import numpy as np
import pytest

from engine.base.errors import EngineError
from engine.edit.spans import Span, kept_spans, merged, normalise, parse_spans, split_points, to_the_end
from engine.edit.timeline import on_frame
from engine.export import sound_batches
from engine.export.job import ExportJob
from engine.export.render import export
from engine.media.ffmpeg import decode_audio
from engine.media.probe import media_info
from engine.speech.recognition import recogniser
from engine.speech.transcription import TranscriptionRun
from generated_media import ffmpeg, probe_duration
from script_runs import run_script

FPS = 25
BEEPS = "gte(mod({t},1),0.519)*lt(mod({t},1),0.639)"


def make_clock(path, size="64x48", gop=25):
    bit = "mod(floor(N/pow(2,floor(8*X/W))),2)"
    picture = f"if(lt(Y,H/2),16+219*{bit},if({BEEPS.format(t='T')},235,16))"
    ffmpeg(
        "-f", "lavfi", "-i", f"color=black:s={size}:r={FPS}:d=10,format=gray,geq=lum='{picture}',format=yuv420p",
        "-f", "lavfi", "-i", f"aevalsrc='{BEEPS.format(t='t')}*0.5*sin(2*PI*1000*t)':s=48000:d=10",
        "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-g", str(gop), "-c:a", "aac", "-b:a", "192k", str(path),
    )
    return path


@pytest.fixture(scope="module")
def clock(tmp_path_factory):
    return make_clock(tmp_path_factory.mktemp("clock") / "clock's [source], a;b.mp4")


def frames(path):
    """Each frame's presentation time, clock reading (source seconds) and whether it flashes (wide pictures only)."""
    times = subprocess.run(
        ["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "frame=pts_time", "-of", "csv=p=0", str(path)],
        capture_output=True, text=True, check=True,
    ).stdout.split()
    raw = subprocess.run(
        ["ffmpeg", "-v", "error", "-i", str(path), "-fps_mode", "passthrough", "-vf", "scale=8:2:flags=area,format=gray",
         "-f", "rawvideo", "-"],
        capture_output=True, check=True,
    ).stdout
    pictures = np.frombuffer(raw, np.uint8).reshape(-1, 2, 8) > 128
    readings = (pictures[:, 0, :] * 2 ** np.arange(8)).sum(axis=1) / FPS
    return np.array([float(t.strip(",")) for t in times]), readings, pictures[:, 1, :].all(axis=1)


def beep_onsets(path, rate=16000, window=64):
    samples = np.frombuffer(decode_audio(path, rate), np.float32)
    loud = np.sqrt((samples[: len(samples) // window * window].reshape(-1, window) ** 2).mean(axis=1)) > 0.05
    return np.flatnonzero(loud[1:] & ~loud[:-1]) * window / rate + window / rate, len(samples) / rate


def flash_onsets(times, flashes):
    return times[1:][flashes[1:] & ~flashes[:-1]]


def render(source, output, spans, **options):
    return export(ExportJob(source, output, tuple(Span(*s) for s in spans), resolution=None, **options))


def on_frames(spans):
    """The spans a video export keeps: their bounds on the nearest frame boundaries, merged where they meet."""
    return [(s.start, s.end) for s in normalise([Span(on_frame(a, FPS), on_frame(b, FPS)) for a, b in spans], 10)]


def assert_exact_and_in_sync(output, spans):
    """The output lasts as long as the spans, at a steady frame rate, and each flash starts with its beep."""
    spans = on_frames(spans)
    times, readings, flashes = frames(output)
    beeps, sound = beep_onsets(output)
    kept = sum(end - start for start, end in spans)
    assert sound == pytest.approx(kept, abs=0.03)
    assert probe_duration(output) == pytest.approx(kept, abs=0.05)
    assert np.diff(times) == pytest.approx(1 / FPS)
    flashed = flash_onsets(times, flashes)
    assert len(flashed) == len(beeps) > 0
    assert np.abs(flashed - beeps).max() < 0.05
    return times, readings, spans


# --- spans, split points and frame alignment -------------------------------------------------


@pytest.mark.parametrize(
    ("spans", "duration", "expected"),
    [
        ([(4, 5), (1, 2)], 10, [(1, 2), (4, 5)]),
        ([(1, 3), (2, 4), (4, 5)], 10, [(1, 5)]),
        ([(-1, 2), (8, 12)], 10, [(0, 2), (8, 10)]),
        ([(3, 3), (5, 4), (6, 7)], 10, [(6, 7)]),
        ([(8, 12)], 0, [(8, 12)]),
    ],
    ids=["ordered", "overlapping and touching merged", "clipped to the media", "empty dropped", "unknown duration"],
)
def test_spans_are_ordered_merged_and_clipped(spans, duration, expected):
    assert normalise([Span(*s) for s in spans], duration) == tuple(Span(*s) for s in expected)


@pytest.mark.parametrize(
    ("cuts", "duration", "kept"),
    [
        ([], 10, [(0, 10)]),
        ([(2, 3), (1, 2.5)], 10, [(0, 1), (3, 10)]),
        ([(2, 3), (3, 4)], 10, [(0, 2), (4, 10)]),
        ([(1, 8), (2, 3)], 10, [(0, 1), (8, 10)]),
        ([(-1, 1), (9, 12)], 10, [(1, 9)]),
        ([(4, 4), (6, 5)], 10, [(0, 10)]),
        ([(0, 10)], 10, []),
        ([(1, 2)], 0, []),
    ],
    ids=["no cuts", "overlapping", "adjacent", "nested", "out of range", "empty", "everything", "empty media"],
)
def test_the_edit_keeps_the_media_less_the_union_of_the_cuts(cuts, duration, kept):
    result = kept_spans([Span(*c) for c in cuts], duration)
    assert result == tuple(Span(*s) for s in kept)
    cut_total = sum(s.end - s.start for s in merged([Span(*c) for c in cuts], duration)) if duration > 0 else 0
    assert sum(s.end - s.start for s in result) + cut_total == pytest.approx(max(duration, 0))


@pytest.mark.parametrize(
    ("spans", "kept"),
    [([(0, 9.97)], [(0, 10)]), ([(0, 2), (3, 9.9)], [(0, 2), (3, 9.9)]), ([(0, 10)], [(0, 10)])],
    ids=["a last span just short of the end runs to it", "a real cut at the end stays", "already whole"],
)
def test_a_last_span_just_short_of_the_end_runs_to_it(spans, kept):
    assert to_the_end(tuple(Span(*s) for s in spans), 10) == tuple(Span(*s) for s in kept)


def test_spans_with_no_time_inside_the_media_are_refused():
    with pytest.raises(EngineError, match="Nothing to export"):
        normalise([Span(12, 14), Span(3, 3)], 10)


@pytest.mark.parametrize(
    ("value", "reason"),
    [
        ({"start": 1, "end": 2}, "must be a list"),
        ([{"start": 1}], "numeric start and end"),
        ([{"start": "1", "end": 2}], "numeric start and end"),
        ([{"start": True, "end": 2}], "numeric start and end"),
        ([[1, 2]], "numeric start and end"),
    ],
)
def test_malformed_keep_segments_are_refused(value, reason):
    with pytest.raises(EngineError, match=reason):
        parse_spans(value)


@pytest.mark.parametrize(
    ("spans", "duration", "cuts", "kept"),
    [
        ([(0, 2), (5, 10)], 10, [2, 5], [0, 2]),
        ([(1, 2)], 10, [1, 2], [1]),
        ([(0, 10)], 10, [], [0]),
        ([(1, 2), (2, 3)], 10, [1, 2, 3], [1, 2]),
        ([(9.98, 10.02), (10.02, 10.02)], 10, [9.98, 10.02], [1, 2]),
    ],
)
def test_split_points_name_every_kept_part(spans, duration, cuts, kept):
    assert split_points(tuple(Span(*s) for s in spans), duration) == (cuts, kept)


# --- media information ------------------------------------------------------------------------


@pytest.fixture(scope="module")
def audio_files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("audio")
    ffmpeg("-f", "lavfi", "-i", "sine=frequency=300:duration=4", str(folder / "tone.wav"))
    ffmpeg(
        "-f", "lavfi", "-i", "sine=frequency=300:duration=4", "-f", "lavfi", "-i", "color=c=blue:s=64x48:d=1",
        "-map", "0", "-map", "1", "-c:v", "mjpeg", "-disposition:v", "attached_pic", str(folder / "with cover.mp3"),
    )
    return folder


@pytest.mark.parametrize(
    ("name", "expected"),
    [
        ("clock", {"width": 64, "height": 48, "fps": 25.0, "codec": "h264", "duration": 10.0}),
        ("tone.wav", {"width": 0, "height": 0, "fps": 0.0, "codec": "pcm_s16le", "duration": 4.0}),
        ("with cover.mp3", {"width": 0, "height": 0, "fps": 0.0, "codec": "mp3", "duration": 4.0}),
    ],
)
def test_video_info_describes_video_and_audio_files(clock, audio_files, name, expected):
    path = clock if name == "clock" else audio_files / name
    done = run_script("video_editor.py", "get_video_info", str(path))
    assert done.returncode == 0, done.stderr
    info = json.loads(done.stdout)
    assert list(info) == ["duration", "size", "format", "width", "height", "codec", "fps"]
    assert info["duration"] == pytest.approx(expected.pop("duration"), abs=0.1)
    assert info["size"] == path.stat().st_size
    assert {key: info[key] for key in expected} == expected


# --- re-encoding ------------------------------------------------------------------------------


def test_reencode_keeps_the_spans_in_order_and_in_sync(clock, tmp_path):
    spans = [(0.3, 1.9), (3.37, 4.81), (6.2, 8.05)]
    output = tmp_path / "it's [edited], a;b.mp4"
    keep = json.dumps([{"start": s, "end": e} for s, e in spans])
    done = run_script("video_editor.py", "export_reencode", str(clock), str(output), keep, "720p", "mp4")
    assert done.returncode == 0, done.stderr
    assert json.loads(done.stdout) == {"output_path": str(output)}
    times, readings, spans = assert_exact_and_in_sync(output, spans)
    # Each frame shows the source moment it stands for, give or take a frame.
    offsets = np.cumsum([0] + [end - start for start, end in spans])
    part = np.searchsorted(offsets, times, side="right") - 1
    meant = np.array([spans[j][0] for j in part]) + times - offsets[part]
    assert np.abs(readings - meant).max() <= 1 / FPS + 0.005


# A long show's thousands of pieces are cut in batches; batches of a few pieces join as often here.
@pytest.mark.parametrize("pieces_per_batch", [None, 7], ids=["in one graph", "in batches"])
def test_many_cuts_stay_exact_and_in_sync_to_the_end(clock, tmp_path, monkeypatch, pieces_per_batch):
    if pieces_per_batch:
        monkeypatch.setattr(sound_batches, "PIECES_PER_BATCH", pieces_per_batch)
    # Two-frame spans clear of the beeps, and every other second one whole beep: any drift of
    # picture against sound, or any padding at the cuts, adds up by the last beeps.
    spans = [(k + o, k + o + 0.08) for k in range(9) for o in (0.013, 0.133, 0.253, 0.373, 0.733, 0.853)]
    spans += [(k + 0.45, k + 0.72) for k in range(0, 10, 2)]
    output = render(clock, tmp_path / "many.mp4", spans)
    assert len(on_frames(spans)) > 40
    assert_exact_and_in_sync(output, spans)


def test_spans_after_the_last_frame_still_render(tmp_path):
    # The sound outlasts the picture by 11 ms; the last spans have no frame of their own. The last one
    # stops 2 ms short of the end, which is the end as far as the editor can tell: it runs to it.
    ffmpeg("-f", "lavfi", "-i", "color=black:s=64x48:r=25:d=1", "-f", "lavfi", "-i", "sine=d=1.011:r=48000",
           "-c:v", "libx264", "-c:a", "pcm_s16le", str(tmp_path / "longer sound.mov"))
    spans = [(0.2, 0.5), (1.001, 1.004), (1.006, 1.009)]
    output = render(tmp_path / "longer sound.mov", tmp_path / "out.wav", spans, format="wav")
    assert probe_duration(output) == pytest.approx(0.308, abs=0.001)
    video = render(tmp_path / "longer sound.mov", tmp_path / "out.mp4", spans)
    assert probe_duration(video, "a:0") == pytest.approx(0.308, abs=0.03)


def many_pieces(groups):
    """Groups of ten pieces (one of 12 ms, nine of 0.5 ms), each after a cut of 0.375 ms, as sample
    counts: a long edit whose cuts and fades fall on exact samples. The last piece ends the media."""
    spans, position = [], 0
    for index in range(groups * 10):
        position += 18
        length = 576 if index % 10 == 0 else 24
        spans.append((position / 48000, (position + length) / 48000))
        position += length
    return position / 48000, spans


@pytest.mark.parametrize(
    ("duration", "spans"),
    [
        (3, [(0.1, 0.73), (1.00001, 1.5), (2.2, 3.0)]),
        # Thousands of pieces are cut in batches, which must join without a sample lost or repeated.
        many_pieces(2000),
    ],
    ids=["three spans", "20000 pieces"],
)
def test_wav_export_is_sample_exact_and_fades_at_the_joints(tmp_path, duration, spans):
    source = tmp_path / "noise.wav"
    ffmpeg("-f", "lavfi", "-i", f"anoisesrc=d={duration}:r=48000:seed=7", "-c:a", "pcm_s16le", str(source))
    output = render(source, tmp_path / "cut.wav", spans, format="wav")

    def samples(path):
        with wave.open(str(path)) as file:
            assert file.getnchannels() == 1
            return np.frombuffer(file.readframes(file.getnframes()), "<i2").astype(float)

    original, cut = samples(source), samples(output)
    parts = [original[round(s * 48000) : round(e * 48000)] for s, e in spans]
    expected = np.concatenate(parts)
    assert len(cut) == len(expected)
    # Fades of 5 ms, or half a shorter piece, where the source was cut (not at the end of the
    # media), the samples exact elsewhere.
    joints = np.cumsum([0] + [len(p) for p in parts])
    faded = np.zeros(len(cut), bool)
    for start, end in pairwise(joints):
        fade = min(240, (end - start) // 2)
        faded[start : start + fade] = True
        if end < len(cut):
            faded[end - fade : end] = True
    assert np.array_equal(cut[~faded], expected[~faded])
    assert np.all(np.abs(cut[faded]) <= np.abs(expected[faded]) + 1)
    # Each fade reaches silence at the joint: the last sample before it has a step of the fade left.
    for before, joint in pairwise(joints[:-1]):
        fade = min(240, (joint - before) // 2)
        assert abs(cut[joint - 1]) <= abs(expected[joint - 1]) / fade + 1 and abs(cut[joint]) <= 1


@pytest.fixture(scope="module")
def portrait(tmp_path_factory):
    return make_clock(tmp_path_factory.mktemp("portrait") / "portrait.mp4", size="48x64")


@pytest.mark.parametrize(
    ("source", "format", "resolution", "codecs", "size"),
    [
        ("clock", "mp4", "720p", ["h264", "aac"], (960, 720)),
        ("clock", "mov", "1080p", ["h264", "aac"], (1440, 1080)),
        ("clock", "webm", "720p", ["vp9", "opus"], (960, 720)),
        ("clock", "wav", "4k", ["pcm_s16le"], None),
        ("portrait", "mp4", "720p", ["h264", "aac"], (720, 960)),
        ("tone", "mp4", "1080p", ["aac"], None),
    ],
)
def test_formats_and_resolutions(clock, portrait, audio_files, tmp_path, source, format, resolution, codecs, size):
    path = {"clock": clock, "portrait": portrait, "tone": audio_files / "tone.wav"}[source]
    output = export(ExportJob(path, tmp_path / "out.any", (Span(1, 1.6), Span(2.5, 3)), format=format, resolution=resolution))
    streams = json.loads(
        subprocess.run(
            ["ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height", "-of", "json", str(output)],
            capture_output=True, text=True, check=True,
        ).stdout
    )["streams"]
    assert [s["codec_name"] for s in streams] == codecs
    assert (streams[0].get("width"), streams[0].get("height")) == (size or (None, None))
    assert probe_duration(output) == pytest.approx(1.1, abs=0.05)


def test_burned_subtitles_follow_the_source_times(tmp_path):
    source = tmp_path / "black.mp4"
    ffmpeg("-f", "lavfi", "-i", "color=black:s=160x120:r=25:d=5", "-f", "lavfi", "-i", "anullsrc=r=48000:cl=mono",
           "-t", "5", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", str(source))
    subtitles = tmp_path / "it's [the] subs, a;b.srt"
    subtitles.write_text("1\n00:00:01,000 --> 00:00:02,000\nXXXXXXXX\n")
    output = tmp_path / "subtitled.mp4"
    keep = json.dumps([{"start": 0.5, "end": 1.5}, {"start": 3, "end": 4}])
    done = run_script("video_editor.py", "export_reencode_with_subs", str(source), str(output), keep, str(subtitles), "720p", "mp4")
    assert done.returncode == 0, done.stderr
    times, _, _ = frames(output)
    command = ["ffmpeg", "-v", "error", "-i", str(output), "-vf", "format=gray", "-f", "rawvideo", "-"]
    raw = subprocess.run(command, capture_output=True, check=True).stdout
    brightest = np.frombuffer(raw, np.uint8).reshape(len(times), 720, 960).max(axis=(1, 2))
    shown = {t: brightest[np.argmin(np.abs(times - t))] > 128 for t in (0.25, 0.75, 1.5)}
    assert shown == {0.25: False, 0.75: True, 1.5: False}


# --- stream copy ------------------------------------------------------------------------------


def test_stream_copy_joins_the_spans_at_key_frames(clock, tmp_path):
    spans = [(1, 2.5), (4, 6)]
    output = tmp_path / "copy's [x].mp4"
    keep = json.dumps([{"start": s, "end": e} for s, e in spans])
    done = run_script("video_editor.py", "export_stream_copy", str(clock), str(output), keep)
    assert done.returncode == 0, done.stderr
    times, readings, _ = frames(output)
    assert probe_duration(output) == pytest.approx(3.5, abs=0.1)
    assert readings[0] == pytest.approx(1, abs=0.1)
    assert readings[np.argmin(np.abs(times - 1.6))] == pytest.approx(4.1, abs=0.1)
    assert media_info(output).codec == "h264"


# --- failures ---------------------------------------------------------------------------------

KEEP = json.dumps([{"start": 1, "end": 2}])


@pytest.mark.parametrize(
    ("args", "reason"),
    [
        (["export_reencode", "{missing}", "{out}", KEEP, "720p", "mp4"], "No such media file"),
        (["export_reencode", "{clock}", "{out}", "[{", "720p", "mp4"], "Keep segments are not JSON"),
        (["export_reencode", "{clock}", "{out}", '[{"start": 20, "end": 30}]', "720p", "mp4"], "Nothing to export"),
        (["export_reencode", "{clock}", "{out}", KEEP, "720p", "avi"], 'Unknown output format "avi"'),
        (["export_reencode", "{clock}", "{out}", KEEP, "8k", "mp4"], 'Unknown resolution "8k"'),
        (["export_reencode", "{clock}", "{folder}/missing/out.mp4", KEEP, "720p", "mp4"], "does not exist"),
        (["export_reencode_with_subs", "{clock}", "{out}", KEEP, "{folder}/none.srt", "720p", "mp4"], "No such subtitle file"),
        (["export_reencode_with_subs", "{clock}", "{out}", KEEP, "{garbage}", "720p", "mp4"], "ffmpeg failed"),
        (["export_stream_copy", "{clock}", "{out}", "{}"], "must be a list"),
        (["get_video_info", "{garbage}"], "ffprobe could not read"),
        (["export_reencode", "{clock}", "{out}", KEEP], "takes (input_path, output_path, keep_segments, resolution, format_hint)"),
    ],
    ids=[
        "missing input", "keep not JSON", "nothing kept", "unknown format", "unknown resolution", "no output folder",
        "missing subtitles", "unreadable subtitles", "keep not a list", "not media", "too few arguments",
    ],
)
def test_failures_leave_no_file_and_say_why(clock, tmp_path, args, reason):
    garbage = tmp_path / "garbage.srt"
    garbage.write_bytes(bytes(range(256)) * 8)
    places = {"clock": clock, "out": tmp_path / "out.mp4", "folder": tmp_path, "missing": tmp_path / "gone.mp4", "garbage": garbage}
    for name, place in places.items():
        args = [arg.replace("{" + name + "}", str(place)) for arg in args]
    done = run_script("video_editor.py", *args)
    assert done.returncode == 1
    assert reason in done.stderr
    assert done.stdout == ""
    assert sorted(path.name for path in tmp_path.iterdir()) == ["garbage.srt"]


def test_removed_words_are_gone_when_the_export_is_transcribed_again(tmp_path):
    speech = tmp_path / "garden.wav"
    sentence = "Remember to water the garden tomorrow morning before breakfast."
    subprocess.run(["espeak-ng", "-v", "en-us", "-s", "140", "-w", str(speech), sentence], check=True)
    words = TranscriptionRun(recogniser("base")).transcribe(speech).words
    heard = [w.word.strip(",.").lower() for w in words]
    removed = words[heard.index("tomorrow")]
    keep = (Span(0, removed.start), Span(removed.end, probe_duration(speech)))
    output = export(ExportJob(speech, tmp_path / "edited.wav", keep, format="wav"))
    again = [w.word.strip(",.").lower() for w in TranscriptionRun(recogniser("base")).transcribe(output).words]
    assert "tomorrow" not in again
    assert {"remember", "morning", "breakfast"} <= set(again)
