"""Exports through the running service, measured with ffprobe and ffmpeg's meters."""

import http.client
import json
import subprocess
import threading
import time
from urllib.parse import urlsplit

import pytest

from generated_media import ffmpeg, frame_luma, loudness_lufs, peak_db, probe_duration, rms_db, streams
from service_http import get, post
from test_support.service_token import token_header
from test_support.waiting import wait_for

FRAME = 1 / 25


@pytest.fixture(scope="module")
def media(tmp_path_factory):
    folder = tmp_path_factory.mktemp("export-sources")
    made = {name: folder / name for name in ("talk.mp4", "black.mp4", "short.mp4", "red.mp4", "music.wav", "burst.mp4", "halves.mp4")}
    ffmpeg("-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=10", "-f", "lavfi", "-i", "sine=f=440:d=10",
           "-af", "volume=-12dB", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", str(made["talk.mp4"]))
    ffmpeg("-f", "lavfi", "-i", "color=c=black:size=320x240:rate=25:duration=6", "-f", "lavfi", "-i", "sine=f=440:d=6",
           "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", str(made["black.mp4"]))
    ffmpeg("-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi", "-i", "sine=f=440:d=2",
           "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", str(made["short.mp4"]))
    ffmpeg("-f", "lavfi", "-i", "color=c=red:size=160x90:rate=30:duration=2", "-c:v", "libx264", "-pix_fmt", "yuv420p",
           str(made["red.mp4"]))
    ffmpeg("-f", "lavfi", "-i", "sine=f=3000:d=1", str(made["music.wav"]))
    # Silence for 2 s, then a loud low tone standing in for speech.
    ffmpeg("-f", "lavfi", "-i", "color=c=gray:size=160x120:rate=25:duration=4", "-f", "lavfi",
           "-i", "aevalsrc='if(gte(t,2),0.5*sin(2*PI*300*t),0)':s=48000:d=4", "-c:v", "libx264", "-pix_fmt", "yuv420p",
           "-c:a", "aac", "-shortest", str(made["burst.mp4"]))
    ffmpeg("-f", "lavfi", "-i", "color=c=black:size=160x120:rate=25:duration=1", "-f", "lavfi",
           "-i", "color=c=white:size=160x120:rate=25:duration=1", "-filter_complex", "[0][1]hstack", "-c:v", "libx264",
           "-pix_fmt", "yuv420p", str(made["halves.mp4"]))
    return made


def _export(service_url, source, output, keep, **options):
    body = {"input_path": str(source), "output_path": str(output), "keep_segments": [{"start": s, "end": e} for s, e in keep],
            "global_gain_db": 0, "mode": "reencode", "resolution": "720p", "format": "mp4", "enhanceAudio": False,
            "normalize_loudness": False, "normalize_target_lufs": -14, "captions": "none", **options}
    return post(service_url, "/export", body)


def _only(folder, *names):
    assert sorted(p.name for p in folder.iterdir()) == sorted(names)


def test_cuts_mute_gain_and_speed_are_applied_in_source_time(service_url, media, tmp_path):
    output = tmp_path / "edited.mp4"
    answer = _export(service_url, media["talk.mp4"], output, [(0, 2), (3, 6), (7, 10)],
                     mute_ranges=[{"start": 4, "end": 5}], gain_ranges=[{"start": 0, "end": 1, "gain_db": 6}],
                     speed_ranges=[{"start": 7, "end": 9, "speed": 2}])
    assert answer.status == 200, answer.body
    assert answer.json()["output_path"] == str(output)
    _only(tmp_path, "edited.mp4")
    # 2 s + 3 s + 2 s at double speed + 1 s.
    assert probe_duration(output, "v:0") == pytest.approx(7.0, abs=FRAME)
    assert [(s["width"], s["height"]) for s in streams(output) if s["codec_type"] == "video"] == [(960, 720)]
    assert peak_db(output, 3.05, 0.9) == float("-inf")  # source 4-5 s
    boosted, plain = peak_db(output, 0.1, 0.8), peak_db(output, 1.1, 0.8)
    assert boosted - plain == pytest.approx(6, abs=1)


@pytest.mark.parametrize("format", ["mp4", "wav"])
def test_a_mono_source_keeps_its_level_and_a_gain_adds_to_it(service_url, media, tmp_path, format):
    output = tmp_path / f"levels.{format}"
    answer = _export(service_url, media["talk.mp4"], output, [(0, 4)], format=format,
                     gain_ranges=[{"start": 2, "end": 4, "gain_db": 6}])
    assert answer.status == 200, answer.body
    source = rms_db(media["talk.mp4"], 0.5, 1)
    assert rms_db(output, 0.5, 1) == pytest.approx(source, abs=0.5)
    assert rms_db(output, 2.5, 1) == pytest.approx(source + 6, abs=0.5)


def test_many_cuts_keep_picture_and_sound_together(service_url, media, tmp_path):
    output = tmp_path / "choppy.mp4"
    keep = [(i * 0.157, i * 0.157 + 0.113) for i in range(50)]
    assert _export(service_url, media["talk.mp4"], output, keep).status == 200
    picture, sound = probe_duration(output, "v:0"), probe_duration(output, "a:0")
    # Cut on frames, each piece is as long in both streams; padding at every joint would add up to a second.
    assert sound == pytest.approx(picture, abs=FRAME)
    assert picture == pytest.approx(50 * 0.113, abs=0.2)


def test_a_joint_fades_through_silence_instead_of_clicking(service_url, media, tmp_path):
    output = tmp_path / "joint.wav"
    assert _export(service_url, media["talk.mp4"], output, [(0, 2.0013), (3.0007, 5)], format="wav").status == 200
    steady = peak_db(output, 1.0, 0.5)
    # Within 0.8 ms of the joint a 5 ms fade is below a sixth of the level; a hard cut stays at full level.
    assert peak_db(output, 2.0013 - 0.0008, 0.0016) < steady - 12


@pytest.mark.parametrize(("format", "codecs"), [
    ("mp4", ["h264", "aac"]), ("mov", ["h264", "aac"]), ("webm", ["vp9", "opus"]), ("wav", ["pcm_s16le"]),
    ("mp3", ["mp3"]), ("m4a", ["aac"]), ("flac", ["flac"]), ("opus", ["opus"])])
def test_every_format_has_its_codecs(service_url, media, tmp_path, format, codecs):
    output = tmp_path / f"out.{format}"
    answer = _export(service_url, media["short.mp4"], output, [(0.5, 1.5)], format=format)
    assert answer.status == 200, answer.body
    assert [s["codec_name"] for s in streams(output)] == codecs
    assert probe_duration(output) == pytest.approx(1.0, abs=0.05)


def _true_peak(path):
    done = subprocess.run(["ffmpeg", "-hide_banner", "-nostdin", "-i", str(path), "-af", "ebur128=peak=true", "-f", "null", "-"],
                          capture_output=True, text=True, check=True)
    return float(done.stderr.split("True peak:")[-1].split("Peak:")[1].split()[0])


def _vorbis_chapters(tags):
    return [(tags[f"CHAPTER{n:03}"][0], tags[f"CHAPTER{n:03}NAME"][0]) for n in range(1, 10) if f"CHAPTER{n:03}" in tags]


@pytest.mark.parametrize(("format", "preset", "lufs"), [
    ("mp3", "podcast", -19), ("m4a", "streaming", -14), ("flac", "broadcast", -23), ("opus", "podcast", -19)])
def test_podcast_formats_carry_chapters_tags_and_cover_at_the_published_loudness(service_url, media, tmp_path, format, preset, lufs):
    from mutagen import File as tagged
    from mutagen.id3 import ID3

    cover = tmp_path / "cover.png"
    ffmpeg("-f", "lavfi", "-i", "testsrc=s=64x64:d=1", "-frames:v", "1", str(cover))
    output = tmp_path / f"episode.{format}"
    # A mono source: the podcast preset's level for mono is -19 LUFS. Kept 0-4 s and 6-10 s, 8 s in all.
    answer = _export(service_url, media["talk.mp4"], output, [(0, 4), (6, 10)], format=format, normalize_loudness=True,
                     loudness_preset=preset, chapters=[{"start": 0, "title": "Start"}, {"start": 7, "title": "Later"}],
                     title="Episode 1", artist="The Show", cover_image=str(cover))
    assert answer.status == 200, answer.body
    assert probe_duration(output) == pytest.approx(8.0, abs=0.05)
    assert loudness_lufs(output) == pytest.approx(lufs, abs=1)
    assert _true_peak(output) <= -1 + 0.1
    if format == "mp3":
        id3 = ID3(output)
        assert [(c.start_time, c.sub_frames["TIT2"].text[0]) for c in id3.getall("CHAP")] == [(0, "Start"), (5000, "Later")]
        assert id3.getall("CTOC") and id3["TIT2"].text == ["Episode 1"] and id3["TPE1"].text == ["The Show"]
        assert id3.getall("APIC")
    elif format == "m4a":
        file = tagged(output)
        assert file.tags["\xa9nam"] == ["Episode 1"] and file.tags["\xa9ART"] == ["The Show"] and file.tags["covr"]
        probed = json.loads(subprocess.run(["ffprobe", "-v", "error", "-show_chapters", "-of", "json", str(output)],
                                           capture_output=True, text=True, check=True).stdout)["chapters"]
        assert [(round(float(c["start_time"]), 2), c["tags"]["title"]) for c in probed] == [(0, "Start"), (5, "Later")]
    else:
        file = tagged(output)
        assert _vorbis_chapters(file.tags) == [("00:00:00.000", "Start"), ("00:00:05.000", "Later")]
        assert file.tags["title"] == ["Episode 1"] and file.tags["artist"] == ["The Show"]
        assert file.pictures if format == "flac" else file.tags["METADATA_BLOCK_PICTURE"]


def _video_md5(path):
    return subprocess.run(["ffmpeg", "-v", "error", "-i", str(path), "-map", "0:v", "-c", "copy", "-f", "md5", "-"],
                          capture_output=True, text=True, check=True).stdout


def test_fast_mode_copies_without_cuts_and_reencodes_with_them(service_url, media, tmp_path):
    whole, cut = tmp_path / "whole.mp4", tmp_path / "cut.mp4"
    answer = _export(service_url, media["talk.mp4"], whole, [(0, 10)], mode="fast")
    assert answer.status == 200
    assert answer.json() == {"output_path": str(whole), "duration": pytest.approx(10, abs=0.1),
                             "size_bytes": whole.stat().st_size}
    assert _video_md5(whole) == _video_md5(media["talk.mp4"])
    assert _export(service_url, media["talk.mp4"], cut, [(0, 2), (5, 7)], mode="fast").status == 200
    assert probe_duration(cut, "v:0") == pytest.approx(4.0, abs=FRAME)
    assert [(s["width"], s["height"]) for s in streams(cut) if s["codec_type"] == "video"] == [(320, 240)]


@pytest.mark.parametrize(("keep", "options", "reasons"), [
    ([(0, 10)], {}, []),
    ([(0, 9.97)], {"format": "mov"}, []),
    ([(0, 2), (5, 7)], {}, ["cuts"]),
    ([(0, 10)], {"global_gain_db": 3, "zoom": {"enabled": True, "zoomFactor": 1.5}}, ["gain", "zoom"]),
    ([(0, 10)], {"zoom": {"enabled": False, "zoomFactor": 1.5}, "captions": "sidecar"}, []),
])
def test_the_export_says_beforehand_whether_fast_mode_copies(service_url, media, keep, options, reasons):
    body = {"input_path": str(media["talk.mp4"]), "output_path": "", "mode": "fast",
            "keep_segments": [{"start": s, "end": e} for s, e in keep], **options}
    answer = post(service_url, "/export/method", body)
    assert (answer.status, answer.json()) == (200, {"stream_copy": not reasons, "reasons": reasons})


def _chapters(path):
    found = subprocess.run(["ffprobe", "-v", "error", "-show_chapters", "-of", "json", str(path)],
                           capture_output=True, text=True, check=True)
    return [(float(c["start_time"]), float(c["end_time"]), c["tags"]["title"]) for c in json.loads(found.stdout)["chapters"]]


@pytest.mark.parametrize(("format", "mode"), [("mp4", "reencode"), ("webm", "reencode"), ("mp4", "fast")])
def test_markers_become_chapters_at_their_output_times(service_url, media, tmp_path, format, mode):
    output = tmp_path / f"chaptered.{format}"
    # Kept 0-2 s and 4-10 s, the last 2 s of them at double speed: the output lasts 7 s.
    keep = [(0, 2), (4, 10)] if mode == "reencode" else [(0, 10)]
    speeds = [{"start": 8, "end": 10, "speed": 2}] if mode == "reencode" else []
    chapters = [{"start": 1, "title": "Intro = hello; #1"}, {"start": 3, "title": "Cut away"}, {"start": 9, "title": "Fast"}]
    answer = _export(service_url, media["talk.mp4"], output, keep, format=format, mode=mode, speed_ranges=speeds, chapters=chapters)
    assert answer.status == 200, answer.body
    found = _chapters(output)
    expected = [(0, 2, "Intro = hello; #1"), (2, 6.5, "Cut away"), (6.5, 7, "Fast")] if mode == "reencode" else \
        [(0, 3, "Intro = hello; #1"), (3, 9, "Cut away"), (9, 10, "Fast")]
    assert [title for *_, title in found] == [title for *_, title in expected]
    for (start, end, _), (want_start, want_end, _) in zip(found, expected, strict=True):
        assert start == pytest.approx(want_start, abs=FRAME) and end == pytest.approx(want_end, abs=2 * FRAME)


def test_a_source_s_own_chapters_are_not_carried_into_an_edit(service_url, media, tmp_path):
    chaptered, output = tmp_path / "source.mp4", tmp_path / "edited.mp4"
    assert _export(service_url, media["talk.mp4"], chaptered, [(0, 10)], chapters=[{"start": 5, "title": "Old"}]).status == 200
    assert _export(service_url, chaptered, output, [(0, 2), (6, 10)]).status == 200
    assert _chapters(output) == []


CAPTION_WORDS = [{"word": "gone", "start": 0.2, "end": 0.6, "confidence": 1}, {"word": "HELLO", "start": 3.0, "end": 4.0, "confidence": 1}]


def test_burnt_in_captions_follow_the_output_time_line(service_url, media, tmp_path):
    output = tmp_path / "captioned.mp4"
    # Source 1-2 s and 3-6 s are kept: "HELLO" (source 3-4 s) shows at output 1-2 s.
    answer = _export(service_url, media["black.mp4"], output, [(1, 2), (3, 6)], captions="burn-in",
                     words=CAPTION_WORDS, deleted_indices=[0])
    assert answer.status == 200, answer.body
    assert max(frame_luma(output, 1.5)) > 40
    assert max(frame_luma(output, 0.5)) < 10 and max(frame_luma(output, 3.5)) < 10
    _only(tmp_path, "captioned.mp4")


def test_sidecar_captions_are_timed_to_the_output_and_leave_out_deleted_words(service_url, media, tmp_path):
    output = tmp_path / "with-srt.mp4"
    answer = _export(service_url, media["black.mp4"], output, [(0, 1), (3, 6)], captions="sidecar",
                     words=CAPTION_WORDS, deleted_indices=[0], mode="fast")
    assert answer.status == 200, answer.body
    assert (tmp_path / "with-srt.srt").read_text() == "1\n00:00:01,000 --> 00:00:02,000\nHELLO\n"


def test_appended_clip_is_scaled_and_joined_and_music_plays_under_it(service_url, media, tmp_path):
    output = tmp_path / "joined.mp4"
    music = {"path": str(media["music.wav"]), "volumeDb": -6, "duckingEnabled": False, "duckingDb": 6,
             "duckingAttackMs": 10, "duckingReleaseMs": 200}
    answer = _export(service_url, media["black.mp4"], output, [(0, 3)], resolution="720p",
                     additional_clips=[str(media["red.mp4"])], background_music=music)
    assert answer.status == 200, answer.body
    assert probe_duration(output, "v:0") == pytest.approx(5.0, abs=2 * FRAME)
    assert [(s["width"], s["height"]) for s in streams(output) if s["codec_type"] == "video"] == [(960, 720)]
    centre = 12 * 32 + 16  # the clip is letterboxed: only its middle is sure to be red
    assert max(frame_luma(output, 1.0)) < 20 < frame_luma(output, 4.0)[centre]
    # The looped music (3 kHz) is there under the main part and under the silent clip alike.
    for at in (0.5, 3.5, 4.5):
        assert rms_db(output, at, 0.3, "highpass=f=2000") > -40


def test_music_ducks_under_speech(service_url, media, tmp_path):
    output = tmp_path / "ducked.mp4"
    music = {"path": str(media["music.wav"]), "volumeDb": -6, "duckingEnabled": True, "duckingDb": 12,
             "duckingAttackMs": 5, "duckingReleaseMs": 100}
    assert _export(service_url, media["burst.mp4"], output, [(0, 4)], background_music=music).status == 200
    quiet_part, speech_part = rms_db(output, 0.5, 1.0, "highpass=f=2000"), rms_db(output, 2.7, 1.0, "highpass=f=2000")
    assert quiet_part - speech_part == pytest.approx(12, abs=3)


def test_loudness_is_normalised_to_the_target(service_url, media, tmp_path):
    output = tmp_path / "loud.mp4"
    answer = _export(service_url, media["talk.mp4"], output, [(0, 4), (6, 10)], normalize_loudness=True,
                     normalize_target_lufs=-16, enhanceAudio=True)
    assert answer.status == 200, answer.body
    assert loudness_lufs(output) == pytest.approx(-16, abs=1)


@pytest.mark.parametrize(("pan_x", "shows_white"), [(-1, False), (1, True)])
def test_zoom_shows_the_panned_part_at_full_size(service_url, media, tmp_path, pan_x, shows_white):
    output = tmp_path / "zoomed.mp4"
    zoom = {"enabled": True, "zoomFactor": 2, "panX": pan_x, "panY": 0}
    answer = _export(service_url, media["halves.mp4"], output, [(0, 1)], zoom=zoom, mode="fast")
    assert answer.status == 200, answer.body
    assert [(s["width"], s["height"]) for s in streams(output) if s["codec_type"] == "video"] == [(320, 120)]
    picture = frame_luma(output, 0.5)
    assert (min(picture) > 200) if shows_white else (max(picture) < 30)


def test_progress_rises_while_an_export_runs(service_url, media, tmp_path):
    seen, done = [], threading.Event()

    def poll():
        while not done.is_set():
            seen.append(get(service_url, "/export/progress").json())
            time.sleep(0.05)

    watcher = threading.Thread(target=poll)
    watcher.start()
    try:
        answer = _export(service_url, media["talk.mp4"], tmp_path / "big.mp4", [(0, 10)], resolution="4k")
    finally:
        done.set()
        watcher.join()
    assert answer.status == 200
    running = [s["progress"] for s in seen if s["running"]]
    assert any(0 < p < 100 for p in running)
    assert running == sorted(running)
    assert get(service_url, "/export/progress").json() == {"running": False, "progress": 100.0, "place_in_line": None}


def test_an_export_whose_request_is_dropped_stops_and_leaves_nothing(service_url, media, tmp_path):
    body = {"input_path": str(media["talk.mp4"]), "output_path": str(tmp_path / "slow.webm"), "format": "webm",
            "resolution": "4k", "mode": "reencode", "keep_segments": [{"start": 0, "end": 10}]}
    connection = http.client.HTTPConnection(urlsplit(service_url).netloc, timeout=60)
    connection.request("POST", "/export", json.dumps(body), {"Content-Type": "application/json", **token_header()})
    wait_for(lambda: get(service_url, "/export/progress").json()["progress"] > 0, what="the export to start")
    connection.close()
    wait_for(lambda: not get(service_url, "/export/progress").json()["running"], timeout=120, what="the export to stop")
    # A 4K render of this length takes minutes, and one left to go on would have ended with its output.
    _only(tmp_path)


@pytest.mark.parametrize(("change", "status", "words"), [
    ({"keep_segments": None}, 422, "keep_segments: Field required"),
    ({"input_path": "/nonexistent/talk.mp4"}, 404, "No such media file"),
    ({"output_path": "out.mp4"}, 400, "must be absolute"),
    ({"output_path": "/sys/out.mp4"}, 403, "is a system file"),
    ({"output_path": "/proc/out.mp4"}, 403, "is a system file"),
    ({"output_path": "/nonexistent-folder/out.mp4"}, 400, "The output folder does not exist"),
    ({"keep_segments": []}, 422, "Nothing to export"),
    ({"keep_segments": [{"start": 3, "end": 1}]}, 422, "keep_segments.0: Value error, end (1.0) must be after start (3.0)"),
    ({"format": "avi"}, 422, "format: Input should be"),
    ({"speed_ranges": [{"start": 0, "end": 1, "speed": 0}]}, 422, "speed_ranges.0.speed"),
    ({"additional_clips": ["/nonexistent/clip.mp4"]}, 404, "No such appended clip file"),
    ({"remove_background": True, "background_replacement": "color", "background_replacement_value": "green-ish"}, 422,
     "The background colour"),
    ({"remove_background": True, "background_replacement": "image", "background_replacement_value": "/nonexistent.png"}, 422,
     "No such background image"),
])
def test_bad_export_requests_get_a_clear_detail_and_leave_nothing(service_url, media, tmp_path, change, status, words):
    body = {"input_path": str(media["short.mp4"]), "output_path": str(tmp_path / "out.mp4"),
            "keep_segments": [{"start": 0, "end": 1}], **change}
    answer = post(service_url, "/export", {k: v for k, v in body.items() if v is not None})
    assert answer.status == status
    assert words in answer.json()["detail"]
    _only(tmp_path)


def test_an_input_that_is_not_media_fails_with_the_reason_and_leaves_nothing(service_url, tmp_path):
    text = tmp_path / "notes.mp4"
    text.write_text("not media")
    answer = _export(service_url, text, tmp_path / "out.mp4", [(0, 1)])
    assert answer.status == 422
    assert "notes.mp4" in answer.json()["detail"]
    _only(tmp_path, "notes.mp4")


def test_an_export_never_overwrites_its_input(service_url, media):
    before = media["short.mp4"].read_bytes()
    answer = _export(service_url, media["short.mp4"], media["short.mp4"], [(0, 1)])
    assert answer.status == 400
    assert "overwrite an input" in answer.json()["detail"]
    assert media["short.mp4"].read_bytes() == before


def test_the_edit_is_handed_to_editing_suites_as_a_timeline_of_the_original_media(service_url, media, tmp_path):
    import opentimelineio as otio

    output = tmp_path / "edit.xml"
    body = {"input_path": str(media["talk.mp4"]), "output_path": str(output), "format": "xmeml",
            "keep_segments": [{"start": 0, "end": 2}, {"start": 5, "end": 10}], "chapters": [{"start": 6, "title": "Six"}]}
    answer = post(service_url, "/export/timeline", body)
    assert answer.status == 200, answer.body
    read = otio.adapters.read_from_file(str(output))
    clips = read.video_tracks()[0].find_clips()
    assert [(c.source_range.start_time.to_seconds(), c.source_range.duration.to_seconds()) for c in clips] == [(0, 2), (5, 5)]
    assert post(service_url, "/export/timeline", {**body, "format": "aaf"}).status == 422
