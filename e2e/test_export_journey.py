"""Exporting the edit through the panel: the written file holds exactly the edit, its captions, music and clips."""

import re
from pathlib import Path

import pytest

from generated_media import ffmpeg, frame_luma, probe_duration, rms_db
from ui import answer_file_dialog, click_text, state, wait_for


def plain(word: str) -> str:
    return re.sub(r"[^a-z']", "", word.lower())


def heard(transcribe, path: Path) -> list[str]:
    return [plain(w["word"]) for w in transcribe(path)]


def open_export_panel(app) -> None:
    if app.execute("return document.querySelector('.side-panel')?.getAttribute('aria-label')") != "Export":
        click_text(app, "button", "Export")


def export_through_panel(app, output: Path, choices: dict[str, str] | None = None, fill=None) -> None:
    """Opens the export panel, makes the choices, exports to `output` and waits for the run to end cleanly."""
    open_export_panel(app)
    for label, value in (choices or {}).items():
        fill(app, label, value)
    click_text(app, "button", "Export Video")
    answer_file_dialog("Save File", str(output))
    wait_for(lambda: state(app, "exportProgress", "isExporting") == {"exportProgress": 100, "isExporting": False},
             timeout=180, what="the export to finish")
    assert app.execute("return document.querySelector('.panel-error')?.textContent ?? null") is None
    assert output.is_file()


def edit(app, words: list[dict]) -> dict:
    """Cuts the middle phrase, mutes the first phrase's last word, lowers the first words of the last phrase
    and speeds up its end; answers the spans involved in source seconds."""
    texts = [plain(w["word"]) for w in words]
    middle = texts.index("the"), texts.index("thank") - 1
    thank = texts.index("thank")
    # The recogniser may end the last word a little past the end of the media, where no zone can reach.
    duration = app.execute("return window.quillcut.store.getState().duration")
    spans = {
        "cut": (words[middle[0]]["start"], words[middle[1]]["end"]),
        "mute": (words[middle[0] - 1]["start"], words[middle[0] - 1]["end"]),
        "gain": (words[thank]["start"], words[thank + 1]["end"]),
        "speed": (words[thank + 2]["start"], min(words[-1]["end"], duration)),
    }
    app.execute(
        """
        const [s] = arguments;
        const store = window.quillcut.store;
        store.addZone("cut", ...s.cut);
        store.addZone("mute", ...s.mute);
        store.addZone("gain", ...s.gain, -6);
        store.addZone("speed", ...s.speed, 1.5);
        """,
        spans,
    )
    return spans


def output_length(keep: list[dict], speed: tuple[float, float], factor: float) -> float:
    """How long the kept spans play, the part inside the speed zone played `factor` times as fast."""
    total = 0.0
    for segment in keep:
        inside = max(0.0, min(segment["end"], speed[1]) - max(segment["start"], speed[0]))
        total += segment["end"] - segment["start"] - inside * (1 - 1 / factor)
    return total


@pytest.mark.parametrize("kind", ["mp4", "wav"])
def test_the_export_holds_exactly_the_cut_muted_lowered_and_sped_edit(
    app, backend_service, spoken_media, open_media, transcribe, tmp_path, kind
):
    source = spoken_media[kind]
    open_media(app, source, spoken_media["words"])
    spans = edit(app, spoken_media["words"])
    keep = app.execute("return window.quillcut.store.getKeepSegments()")
    assert len(keep) == 2

    output = tmp_path / f"edited.{kind}"
    export_through_panel(app, output)

    # Each joint may round to a frame of picture, so the two parts may each move by up to 40 ms.
    assert probe_duration(output) == pytest.approx(output_length(keep, spans["speed"], 1.5), abs=0.1)
    words = heard(transcribe, output)
    assert "morning" in words and "thank" in words
    assert "yellow" not in words, "the cut phrase is gone"
    assert "everyone" not in words, "the muted word is silent"

    # The lowered words sit right after the first kept part, 6 dB softer than in the source, measured
    # against an untouched word, since the output's channel layout sets its own overall level.
    first = spoken_media["words"][1]
    level = rms_db(output, first["start"] - keep[0]["start"], first["end"] - first["start"])
    untouched = level - rms_db(source, first["start"], first["end"] - first["start"])
    # Where the lowered words play: the first kept part, then the second from its start to them.
    at = keep[0]["end"] - keep[0]["start"] + spans["gain"][0] - keep[1]["start"]
    length = spans["gain"][1] - spans["gain"][0] - 0.1
    lowered = rms_db(output, at + 0.05, length) - rms_db(source, spans["gain"][0] + 0.05, length)
    assert lowered - untouched == pytest.approx(-6, abs=1.5)


@pytest.mark.parametrize("captions", ["burn-in", "sidecar"])
def test_captions_show_the_kept_words(app, backend_service, spoken_media, open_media, fill, tmp_path, captions):
    open_media(app, spoken_media["mp4"], spoken_media["words"])
    edit(app, spoken_media["words"])
    output = tmp_path / "captioned.mp4"
    export_through_panel(app, output, {"Captions": captions}, fill)

    sidecar = output.with_suffix(".srt")
    # The picture is a flat grey, so any spread of brightness in a frame is caption text.
    spread = max(frame_luma(output, 0.3)) - min(frame_luma(output, 0.3))
    if captions == "burn-in":
        assert spread > 20
        assert not sidecar.exists()
    else:
        assert spread < 10
        text = sidecar.read_text().lower()
        assert "morning" in text and "thank" in text
        assert "yellow" not in text


@pytest.fixture(scope="module")
def music_and_clip(tmp_path_factory):
    folder = tmp_path_factory.mktemp("extras")
    music = folder / "tone.wav"
    ffmpeg("-f", "lavfi", "-i", "sine=frequency=9000:duration=30", str(music))
    clip = folder / "red.mp4"
    ffmpeg("-f", "lavfi", "-i", "color=c=red:s=320x240:r=25:d=2", "-f", "lavfi", "-i", "sine=frequency=300:duration=2",
           "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", str(clip))
    return music, clip


def test_music_ducks_under_speech_and_the_clip_follows_the_edit(
    app, backend_service, spoken_media, open_media, music_and_clip, tmp_path
):
    music, clip = music_and_clip
    source = spoken_media["mp4"]
    open_media(app, source, spoken_media["words"])

    click_text(app, "button", "Bkg. Music")
    click_text(app, "button", "Load Music File")
    answer_file_dialog("Open File", str(music))
    wait_for(lambda: state(app, "backgroundMusic")["backgroundMusic"], what="the music to load")
    click_text(app, "button", "Add Clips")
    click_text(app, "button", "Add Clip")
    answer_file_dialog("Open File", str(clip))
    wait_for(lambda: state(app, "additionalClips")["additionalClips"], what="the clip to load")

    open_export_panel(app)
    panel = app.execute("return document.querySelector('.side-panel').textContent")
    assert "Background music: tone.wav" in panel and "1 additional clip appended" in panel
    # Without MediaPipe here the option says why it is off instead of failing every export.
    removal = "label[title^='Remove or replace']"
    wait_for(lambda: app.execute(f"return document.querySelector(\"{removal}\").textContent.includes('needs MediaPipe')"),
             what="why background removal is unavailable")
    assert app.execute(f"return document.querySelector(\"{removal} input\").disabled")
    output = tmp_path / "with-extras.mp4"
    export_through_panel(app, output)

    [kept] = app.execute("return window.quillcut.store.getKeepSegments()")
    assert probe_duration(output) == pytest.approx(kept["end"] - kept["start"] + probe_duration(clip), abs=0.15)
    # The clip's red picture closes the output; the grey recording opens it.
    assert sum(frame_luma(output, probe_duration(output) - 0.5)) / 768 < 100
    assert sum(frame_luma(output, 0.5)) / 768 > 110

    tone = "bandpass=f=9000:width_type=q:w=8"
    pause_start, pause_end = (edge - kept["start"] for edge in spoken_media["pauses"][0])
    in_pause = rms_db(output, pause_start + 0.5, pause_end - pause_start - 0.6, tone)
    under_speech = rms_db(output, 0.05, 0.35, tone)
    assert in_pause > -45, "the music plays"
    assert under_speech < in_pause - 3, "the music ducks under speech"
