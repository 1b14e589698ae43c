"""Each kind of media gets its layout and an export panel that follows the format: an MP3 is edited with
the transcript across the window and exported at the podcast loudness; a 720p video keeps its picture and
is written at its own size."""

from pathlib import Path

import pytest

from generated_media import ffmpeg, loudness_lufs, probe_duration, streams
from test_export_journey import open_export_panel
from ui import answer_file_dialog, click_text, drag, state, wait_for

LAYOUT = """
const shown = (el) => Boolean(el) && el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';
const upper = document.querySelector('.upper-area');
return {
  layout: upper.classList.contains('audio-layout') ? 'audio' : 'video',
  picture: [...document.querySelectorAll('.player-picture, .player-video')].some(shown),
  transport: shown(document.querySelector('.transport button[aria-label=Play], .transport button[aria-label=Pause]')),
  transcriptShare: document.querySelector('.transcript-pane').getBoundingClientRect().width / upper.getBoundingClientRect().width,
};
"""

# What the export panel offers, as the user sees it.
PANEL = """
const panel = document.querySelector('.side-panel');
const select = (label) => panel.querySelector(`select[aria-label="${label}"]`);
const options = (label) => [...(select(label)?.options ?? [])].map((o) => o.textContent);
const check = (label) => [...panel.querySelectorAll('label.panel-check')].find((l) => l.textContent.startsWith(label));
return {
  button: panel.querySelector('.button-primary.panel-wide').textContent,
  resolution: select('Resolution') ? select('Resolution').selectedOptions[0].textContent : null,
  zoom: Boolean(check('Video zoom')),
  background: Boolean(check('Remove background')),
  captions: options('Captions'),
  normalised: check('Normalize loudness').querySelector('input').checked,
  loudness: select('Loudness target')?.value ?? null,
};
"""


def layout(app) -> dict:
    return app.execute(LAYOUT)


def export_panel(app) -> dict:
    return app.execute(PANEL)


def export_to(app, output: Path, button: str) -> None:
    click_text(app, "button", button)
    answer_file_dialog("Save File", str(output))
    wait_for(lambda: state(app, "exportProgress", "isExporting") == {"exportProgress": 100, "isExporting": False},
             timeout=180, what="the export to finish")
    assert app.execute("return document.querySelector('.panel-error')?.textContent ?? null") is None


@pytest.fixture(scope="module")
def episode(spoken_media, tmp_path_factory):
    """The spoken phrases as a stereo MP3, as sound alone in an MP4, and under a 720p picture."""
    folder = tmp_path_factory.mktemp("media-kinds")
    talk = spoken_media["wav"]
    made = {"mp3": folder / "episode.mp3", "sound.mp4": folder / "voice-only.mp4", "720p.mp4": folder / "interview.mp4"}
    ffmpeg("-i", str(talk), "-ac", "2", "-c:a", "libmp3lame", "-q:a", "4", str(made["mp3"]))
    ffmpeg("-i", str(talk), "-c:a", "aac", str(made["sound.mp4"]))
    ffmpeg("-f", "lavfi", "-i", f"testsrc2=s=1280x720:r=25:d={probe_duration(talk)}", "-i", str(talk),
           "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", str(made["720p.mp4"]))
    return made


def test_an_mp3_is_edited_across_the_window_and_exported_at_the_podcast_loudness(
    app, backend_service, spoken_media, open_media, episode, tmp_path
):
    open_media(app, episode["mp3"], spoken_media["words"])
    shown = wait_for(lambda: (found := layout(app))["transport"] and found, what="the transport")
    assert shown["layout"] == "audio" and not shown["picture"]
    assert shown["transcriptShare"] > 0.98, "the transcript takes the width"
    # The compact transport plays the sound with no picture drawn.
    click_text(app, "button", "Play")
    wait_for(lambda: state(app, "currentTime")["currentTime"] > 0.5, what="the playhead to move")
    click_text(app, "button", "Pause")

    open_export_panel(app)
    offered = wait_for(lambda: export_panel(app), what="the export panel")
    assert offered == {
        "button": "Export MP3",
        "resolution": None,
        "zoom": False,
        "background": False,
        "captions": ["No captions", "Sidecar SRT file"],
        "normalised": True,
        "loudness": "podcast",
    }

    output = tmp_path / "episode_edited.mp3"
    export_to(app, output, "Export MP3")
    assert [(s["codec_type"], s["codec_name"]) for s in streams(output)] == [("audio", "mp3")]
    assert loudness_lufs(output) == pytest.approx(-16, abs=1)


def test_media_without_a_picture_gets_the_audio_layout_whatever_its_ending(
    app, backend_service, spoken_media, open_media, episode
):
    open_media(app, episode["sound.mp4"], spoken_media["words"])
    # The ending says video; the probe finds no picture.
    shown = wait_for(lambda: (found := layout(app))["layout"] == "audio" and found, what="the audio layout")
    assert not shown["picture"] and shown["transcriptShare"] > 0.98


def test_a_720p_video_keeps_its_layout_and_is_exported_at_its_own_size(
    app, backend_service, spoken_media, open_media, episode, tmp_path
):
    open_media(app, episode["720p.mp4"], spoken_media["words"])
    shown = wait_for(lambda: (found := layout(app))["picture"] and found, what="the picture")
    assert shown["layout"] == "video" and shown["transcriptShare"] < 0.7

    # The timeline's top edge is dragged in this layout too, and the height kept for it alone.
    strip = lambda: app.execute("return document.querySelector('.timeline-strip').getBoundingClientRect().height")  # noqa: E731
    before = strip()
    handle = app.execute("const r = document.querySelector('.resize-handle-row').getBoundingClientRect();"
                         "return [r.left + r.width / 2, r.top + r.height / 2];")
    drag(app, tuple(handle), (handle[0], handle[1] - 80))
    after = wait_for(lambda: (height := strip()) > before and height, what="the taller timeline")
    kept = app.execute("return [localStorage.getItem('quillcut:timelineHeight'), localStorage.getItem('quillcut:audioTimelineHeight')]")
    assert float(kept[0]) == pytest.approx(after, abs=1)
    assert kept[1] is None or float(kept[1]) != pytest.approx(after, abs=1)

    open_export_panel(app)
    app.execute("[...document.querySelectorAll('.export-mode')].find((b) => b.textContent.startsWith('Re-encode')).click()")
    offered = wait_for(lambda: (found := export_panel(app))["resolution"] and found, what="the resolution choice")
    assert offered["button"] == "Export Video"
    assert offered["resolution"] == "Same as source (1280×720)"
    assert offered["zoom"] and offered["background"] and "Burn-in (permanent)" in offered["captions"]
    assert not offered["normalised"]

    output = tmp_path / "interview_edited.mp4"
    export_to(app, output, "Export Video")
    assert [(s["width"], s["height"]) for s in streams(output) if s["codec_type"] == "video"] == [(1280, 720)]
