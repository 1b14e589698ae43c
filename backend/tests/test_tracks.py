"""Tracks recorded together: their offset found from the sound they share, and their mix, each voice
level, at its place, with its own gain or muted."""

import threading
from pathlib import Path

import numpy as np
import pytest

from engine.audio.track_offsets import MATCHED_SOUND, SHARED_START, offsets
from engine.base.errors import EngineError
from engine.export.track_mix import TRACK_LEVEL, cached_mix, write_mix
from engine.media.tracks import Track, tracks_of
from engine.speech.speaker_pass import with_voices_when_several
from engine.speech.track_transcripts import transcribe_voices
from engine.speech.track_voices import speakers_of
from engine.speech.transcript import Transcript, Word, segmented
from engine.speech.transcription import Progress
from generated_media import ffmpeg, loudness_lufs, probe_duration, rms_db, write_wav
from recorded_speech import RATE, recordings, samples, word_error_rate
from recorded_tracks import bled, track_file
from recorded_tracks import conversation as recorded_conversation
from service_http import post
from test_recognition_runs import run_script, shipped_model  # noqa: F401 - the model's hub for the script


@pytest.fixture(scope="module")
def conversation(tmp_path_factory) -> dict:
    return recorded_conversation(tmp_path_factory.mktemp("tracks"))


@pytest.mark.parametrize("late", [1.234, -0.8, 0.0])
def test_the_offset_between_tracks_is_found_from_the_voices_each_microphone_hears(conversation, late):
    host = track_file(conversation, "host", 0, "host.wav")
    guest = track_file(conversation, "guest", late, f"guest {late}.wav")
    first, found = offsets([host, guest])
    assert (first.seconds, first.method, found.method) == (0.0, SHARED_START, MATCHED_SOUND)
    # Its recorder ran `late` seconds before the conversation began: it is placed that much earlier.
    assert found.seconds == pytest.approx(-late, abs=0.010)


def test_tracks_with_no_sound_in_common_are_taken_to_start_together(conversation, tmp_path):
    alone = {name: write_wav(tmp_path / f"{name}.wav", _isolated(conversation, name), RATE) for name in ("host", "guest")}
    assert offsets([alone["host"], alone["guest"]])[1].method == SHARED_START


def _isolated(conversation: dict, name: str) -> np.ndarray:
    generator = np.random.default_rng(5 if name == "host" else 6)
    turns = conversation["turns"][name]
    sound = np.zeros(len(conversation[name]), np.float32)
    for start, end in turns:
        a, b = round(start * RATE), round(end * RATE)
        sound[a:b] = conversation[name][a:b]
    return np.clip((sound + generator.normal(0, 0.002, len(sound)).astype(np.float32)) * 32767, -32768, 32767)


def test_the_mix_places_each_voice_level_with_its_own_gain_and_leaves_a_muted_one_out(conversation, tmp_path):
    late = 1.5
    host = track_file(conversation, "host", 0, "mix host.wav")
    # A guest recorded 10 dB quieter than the host.
    guest = track_file(conversation, "guest", late, "mix guest.wav", scale=0.32)
    host_turn = conversation["turns"]["host"][1]
    guest_turn = conversation["turns"]["guest"][1]

    def level(mix: Path, turn: tuple[float, float]) -> float:
        return rms_db(mix, turn[0] + 0.1, turn[1] - turn[0] - 0.2)

    even = write_mix([Track(host), Track(guest, offset=-late)], tmp_path / "even.wav")
    quieter = write_mix([Track(host), Track(guest, offset=-late, gain_db=-6)], tmp_path / "quieter.wav")
    muted = write_mix([Track(host), Track(guest, offset=-late, muted=True)], tmp_path / "muted.wav")
    # Placed back at its offset, the guest's turn falls where it was said in the conversation.
    assert level(quieter, guest_turn) - level(even, guest_turn) == pytest.approx(-6, abs=0.5)
    assert level(quieter, host_turn) == pytest.approx(level(even, host_turn), abs=0.3)
    assert level(muted, guest_turn) < level(even, guest_turn) - 15
    # Each voice is brought to one loudness before the mix, however loud it was recorded.
    for alone in ([Track(host), Track(guest, offset=-late, muted=True)], [Track(host, muted=True), Track(guest, offset=-late)]):
        assert loudness_lufs(write_mix(alone, tmp_path / "alone.wav")) == pytest.approx(TRACK_LEVEL.lufs, abs=1)


def test_a_track_without_sound_or_its_channel_is_refused_and_nothing_is_written(tmp_path):
    picture = tmp_path / "picture.mp4"
    ffmpeg("-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-c:v", "libx264", "-pix_fmt", "yuv420p", str(picture))
    mono = write_wav(tmp_path / "mono.wav", np.zeros(RATE, np.float32), RATE)
    with pytest.raises(EngineError, match="has no sound to mix"):
        write_mix([Track(mono), Track(picture)], tmp_path / "mix.wav")
    with pytest.raises(EngineError, match="has no channel 2"):
        write_mix([Track(mono, channel=1)], tmp_path / "mix.wav")
    assert not (tmp_path / "mix.wav").exists()


def test_the_service_places_and_mixes_tracks_once_and_keeps_whose_voice_each_is(conversation, service_url):
    host = track_file(conversation, "host", 0, "service host.wav")
    guest = track_file(conversation, "guest", 0.75, "service guest.wav")
    body = {"tracks": [{"path": str(host), "speaker": "Diane"}, {"path": str(guest), "speaker": "Sam", "gain_db": -3}]}
    first = post(service_url, "/tracks/mix", body)
    assert first.status == 200, first.body
    answer = first.json()
    assert [(t["method"], round(t["offset"], 2)) for t in answer["tracks"]] == [("shared start", 0), ("matched sound", -0.75)]
    mix = Path(answer["mix_path"])
    assert [t.speaker for t in tracks_of(mix)] == ["Diane", "Sam"]
    assert probe_duration(mix) == pytest.approx(probe_duration(host), abs=0.01)
    # Asked again with the offsets it answered, it is the same mix, made once.
    again = {"tracks": [{**track, "offset": placed["offset"]} for track, placed in zip(body["tracks"], answer["tracks"], strict=True)]}
    written = mix.stat().st_mtime_ns
    assert post(service_url, "/tracks/mix", again).json()["mix_path"] == str(mix)
    assert mix.stat().st_mtime_ns == written
    refused = post(service_url, "/tracks/mix", {"tracks": [{"path": str(host)}, {"path": "/nowhere/guest.wav"}]})
    assert refused.status == 404, refused.body


def _word_spans(conversation: dict, name: str) -> list[tuple[float, float]]:
    """Each turn cut into word-long stretches of 0.3 s, those with speech in them (words are said, not silent)."""
    voice = conversation[name]
    spans = [(t, min(t + 0.3, end)) for start, end in conversation["turns"][name] for t in np.arange(start, end - 0.05, 0.3)]
    return [(a, b) for a, b in spans if np.sqrt(np.mean(voice[round(a * RATE):round(b * RATE)] ** 2)) > 0.01]


@pytest.mark.parametrize("layout", ["a file per voice", "a voice per channel"])
def test_each_word_of_the_mix_is_given_the_voice_whose_microphone_carries_it(conversation, tmp_path, layout):
    late = 0.6
    if layout == "a file per voice":
        # The guest recorded 10 dB quieter, started early: it is the track, not the loudness, that tells.
        tracks = [Track(track_file(conversation, "host", 0, "voice host.wav"), speaker="Diane"),
                  Track(track_file(conversation, "guest", late, "voice guest.wav", scale=0.32), offset=-late, speaker="Sam")]
    else:
        stereo = tmp_path / "interview.wav"
        ffmpeg("-i", str(track_file(conversation, "host", 0, "left.wav")), "-i", str(track_file(conversation, "guest", 0, "right.wav")),
               "-filter_complex", "amerge=inputs=2", str(stereo))
        tracks = [Track(stereo, channel=0, speaker="Diane"), Track(stereo, channel=1, speaker="Sam")]
    spans = {name: _word_spans(conversation, name) for name in ("host", "guest")}
    found = speakers_of(tracks, spans["host"] + spans["guest"])
    assert found == ["Diane"] * len(spans["host"]) + ["Sam"] * len(spans["guest"])


def test_a_file_per_voice_is_each_voice_alone_edited_as_the_mix(conversation, service_url, tmp_path):
    host = track_file(conversation, "host", 0, "each host.wav")
    guest = track_file(conversation, "guest", 0.5, "each guest.wav")
    tracks = [{"path": str(host), "speaker": "Diane"}, {"path": str(guest), "speaker": "Sam/2", "offset": -0.5}]
    mix = post(service_url, "/tracks/mix", {"tracks": tracks}).json()["mix_path"]
    first_guest, second_guest = conversation["turns"]["guest"][:2]
    # The guest's first turn is cut from the mix, and so from each voice.
    keep = [{"start": 0, "end": first_guest[0]}, {"start": first_guest[1], "end": probe_duration(Path(mix))}]
    body = {"input_path": mix, "output_path": str(tmp_path / "show.mp3"), "keep_segments": keep, "format": "mp3",
            "mode": "reencode", "per_voice": True}
    answer = post(service_url, "/export", body)
    assert answer.status == 200, answer.body
    voices = [Path(p) for p in answer.json()["voices"]]
    assert [p.name for p in voices] == ["show - Diane.mp3", "show - Sam_2.mp3"]
    cut = first_guest[1] - first_guest[0]
    for voice in voices:
        assert probe_duration(voice) == pytest.approx(probe_duration(Path(mix)) - cut, abs=0.06)
    later = (second_guest[0] - cut + 0.1, second_guest[1] - second_guest[0] - 0.2)
    assert rms_db(voices[1], *later) > rms_db(voices[0], *later) + 15

    muted = post(service_url, "/tracks/mix", {"tracks": [tracks[0], {**tracks[1], "muted": True}]}).json()["mix_path"]
    one = post(service_url, "/export", {**body, "input_path": muted, "output_path": str(tmp_path / "alone.mp3")})
    assert [Path(p).name for p in one.json()["voices"]] == ["alone - Diane.mp3"]
    refused = post(service_url, "/export", {**body, "input_path": str(host), "output_path": str(tmp_path / "one.mp3")})
    assert (refused.status, "not a mix of tracks" in refused.json()["detail"]) == (422, True)
    assert not (tmp_path / "one.mp3").exists()


def test_the_speaker_pass_names_a_mix_s_words_by_their_tracks_voices(conversation, tmp_path, monkeypatch):
    monkeypatch.setenv("XDG_CACHE_HOME", str(tmp_path))
    tracks = [Track(track_file(conversation, "host", 0, "pass host.wav"), speaker="Diane"),
              Track(track_file(conversation, "guest", 0, "pass guest.wav"), speaker="Sam")]
    mix = cached_mix(tracks)
    spans = sorted([(s, e, who) for name, who in (("host", "Diane"), ("guest", "Sam")) for s, e in _word_spans(conversation, name)])
    words = [{"word": f"w{i}", "start": s, "end": e, "confidence": 0.9} for i, (s, e, _) in enumerate(spans)]
    transcript = {"words": words, "segments": [{"id": 0, "start": 0, "end": spans[-1][1], "text": "", "words": words}], "language": "en"}
    labelled = with_voices_when_several(mix, transcript)
    assert [w["speaker"] for w in labelled["words"]] == [who for _, _, who in spans]
    assert {s["speaker"] for s in labelled["segments"]} == {"Diane", "Sam"}


def test_two_people_speaking_at_once_each_keep_their_words(tmp_path, shipped_model):  # noqa: F811 - a fixture
    # The guest reads card names over the middle of the host's sentence.
    (sentence, said), cards = recordings(("librivox",))[0], recordings(("cards",))[:2]
    host = samples(sentence)
    guest = np.concatenate([samples(p) for p, _ in cards])
    start = round(1.0 * RATE)
    over = np.zeros(max(len(host), start + len(guest)), np.float32)
    voices = {"host": over.copy(), "guest": over.copy()}
    voices["host"][:len(host)] = host
    voices["guest"][start:start + len(guest)] = guest
    heard = {"host": voices["host"] + bled(voices["guest"], 40), "guest": voices["guest"] + bled(voices["host"], 48)}
    files = {name: write_wav(tmp_path / f"{name}.wav", np.clip(sound * 32767, -32768, 32767), RATE) for name, sound in heard.items()}
    with pytest.MonkeyPatch.context() as patch:
        patch.setenv("XDG_CACHE_HOME", str(tmp_path))
        mix = cached_mix([Track(files["host"], speaker="Diane"), Track(files["guest"], speaker="Sam")])
    _, result = run_script(mix, tmp_path)
    spoken = {who: " ".join(w["word"] for w in result["words"] if w["speaker"] == who) for who in ("Diane", "Sam")}
    assert word_error_rate(said, spoken["Diane"]) <= 0.2
    assert word_error_rate(" ".join(text for _, text in cards), spoken["Sam"]) <= 0.34
    assert [w["start"] for w in result["words"]] == sorted(w["start"] for w in result["words"])
    assert all(len({w["speaker"] for w in s["words"]}) == 1 for s in result["segments"])


def test_voices_are_heard_side_by_side_and_their_words_laid_in_time_order(conversation, tmp_path):
    voices = [(track_file(conversation, "host", 0, "side host.wav"), "Diane"),
              (track_file(conversation, "guest", 0, "side guest.wav"), "Sam")]
    turns = {voices[0][0]: conversation["turns"]["host"], voices[1][0]: conversation["turns"]["guest"]}
    together = threading.Barrier(len(voices), timeout=120)
    reports = []

    class Run:
        def __init__(self, report):
            self.report = report

        def transcribe(self, voice, language):
            # Each voice waits for the other to have started: heard one after the other, this would never pass.
            together.wait()
            middles = [(start + end) / 2 for start, end in turns[voice]]
            words = tuple(Word(f"w{middle:.2f}", middle - 0.15, middle + 0.15, 0.9) for middle in middles)
            self.report(Progress(10.0, 10.0, words, 0.0))
            return Transcript(words, segmented(words), language)

    result = transcribe_voices(Run, voices, "en", reports.append)
    starts = [w["start"] for w in result["words"]]
    assert starts == sorted(starts) and len(starts) == sum(len(t) for t in turns.values())
    assert {w["speaker"] for w in result["words"]} == {"Diane", "Sam"}
    assert reports[-1].done == reports[-1].duration == 20.0
