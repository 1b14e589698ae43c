"""The CPU the app uses (its host and WebKit processes, from /proc) while the user does nothing, in the real
window: with a project open and nothing playing against the empty editor, and with the project playing
against the same video playing in a bare video element over the empty editor, which is what the video itself
needs. The states alternate, round after round, so that a busy moment of the machine counts for neither.

Goal: idle with a project open under 2 % of one core; playing no more than the bare video.

Beside it, the web process's resident memory after each opening and the idle window that follows it:
every opening builds the player's media pipelines anew, and the memory must level off instead of
stepping up with each file.
"""

import statistics
import sys
import time
from collections.abc import Callable
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path[:0] = [str(ROOT), str(ROOT / "e2e"), str(ROOT / "bench")]

from long_media import MEDIA, ffmpeg  # noqa: E402
from real_app import running_app  # noqa: E402
from test_support.process_usage import app_processes, cpu_seconds, resident_mb, web_processes  # noqa: E402
from test_support.recorded_talk import recorded_talk  # noqa: E402
from ui import TIMELINE_SHOWN, answer_file_dialog, click_text, dialog, state, wait_for  # noqa: E402
from webdriver import Session  # noqa: E402

WINDOW_SECONDS = 30
ROUNDS = 3
# Opening a project draws its waveform, transcript and first video frame: work that ends within seconds,
# measured apart so that the idle figure is the idle one.
SETTLE_SECONDS = 10

BARE_VIDEO = """
const [src, box, done] = arguments;
const video = document.createElement('video');
video.id = 'bare-video';
Object.assign(video.style, {position: 'fixed', left: `${box.x}px`, top: `${box.y}px`, width: `${box.width}px`,
                            height: `${box.height}px`, zIndex: 1000});
video.src = src;
document.body.append(video);
video.play().then(() => done(true), (e) => done(String(e)));
"""


def talk_video() -> Path:
    """Three minutes of the recorded talk on a moving 720p picture, as a filmed talk would be."""
    target = MEDIA / "talk-3min-720p.mp4"
    if not target.exists():
        MEDIA.mkdir(parents=True, exist_ok=True)
        ffmpeg("-f", "lavfi", "-i", "testsrc2=s=1280x720:r=30:d=180", "-i", str(recorded_talk(3)), "-t", "180",
               "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", str(target))
    return target


def cpu_per_minute(seconds: float = WINDOW_SECONDS) -> float:
    """The app's CPU seconds per minute over a window in which nothing is done to it."""
    pids = app_processes()
    used, start = cpu_seconds(pids), time.monotonic()
    time.sleep(seconds)
    return (cpu_seconds([pid for pid in pids if pid in app_processes()]) - used) / (time.monotonic() - start) * 60


def open_project(app: Session, media: Path) -> None:
    click_text(app, "button", "File")
    click_text(app, ".file-menu button", "Open File")
    answer_file_dialog("Open File", str(media))
    wait_for(lambda: (s := state(app, "isTranscribing", "words")) and not s["isTranscribing"] and s["words"], timeout=600,
             what="the transcript")
    wait_for(lambda: app.execute(TIMELINE_SHOWN), timeout=120,
             what="the timeline with its waveform")


def close_project(app: Session) -> None:
    click_text(app, "button", "File")
    click_text(app, ".file-menu button", "New Project")
    # Opening media makes an unsaved project.
    wait_for(lambda: dialog(app), what="the question about the unsaved project")
    click_text(app, "[role=dialog] button", "Don't Save")
    wait_for(lambda: state(app, "videoPath")["videoPath"] is None, what="the empty editor")


def playing(app: Session, start: Callable[[], object]) -> float:
    """The app's CPU per minute while the media that `start` set going plays (`start` answers True once it does)."""
    outcome = start()
    assert outcome is True, f"playback did not start: {outcome}"
    figure = cpu_per_minute()
    assert app.execute("return [...document.querySelectorAll('video, audio')].some((m) => !m.paused && !m.ended)"), \
        "the media stopped before the window ended"
    return figure


def main() -> None:
    media = talk_video()
    figures: dict[str, list[float]] = {"empty": [], "bare video": [], "settling after opening": [], "project idle": [],
                                       "project playing": []}
    resident: list[float] = []
    with running_app() as app:
        # The media's address and the player's place, to play the bare video from the same service in the same box.
        open_project(app, media)
        source, box = app.execute("const m = document.querySelector('video');"
                                  "return [m.currentSrc, m.getBoundingClientRect().toJSON()]")
        close_project(app)
        for _ in range(ROUNDS):
            figures["empty"].append(cpu_per_minute())
            figures["bare video"].append(playing(app, lambda: app.execute_async(BARE_VIDEO, source, box)))
            app.execute("const v = document.getElementById('bare-video'); v.pause(); v.removeAttribute('src'); v.load(); v.remove()")
            open_project(app, media)
            figures["settling after opening"].append(cpu_per_minute(SETTLE_SECONDS))
            figures["project idle"].append(cpu_per_minute())
            resident.append(sum(resident_mb(pid) or 0 for pid in web_processes()))
            app.execute("document.querySelector('video').currentTime = 0")
            figures["project playing"].append(playing(app, lambda: click_text(app, "button", "Play") or True))
            click_text(app, "button", "Pause")
            close_project(app)
    median = {name: statistics.median(values) for name, values in figures.items()}
    print(f"app CPU, median of {ROUNDS} alternating windows of {WINDOW_SECONDS} s (CPU seconds per minute; 0.6 = 1 % of a core):")
    for name, values in figures.items():
        runs = ", ".join(f"{v:.2f}" for v in values)
        print(f"  {name}: {median[name]:.2f} s/min ({median[name] / 60 * 100:.2f} % of a core); runs {runs}")
    print(f"  idle with a project open against the empty editor: ratio {median['project idle'] / max(median['empty'], 0.01):.2f}x,"
          f" {median['project idle'] / 60 * 100:.2f} % of a core (target under 2 %)")
    print(f"  playing the project against the bare video: ratio {median['project playing'] / max(median['bare video'], 0.01):.2f}x"
          " (target 1x)")
    steps = ", ".join(f"{mb:.0f}" for mb in resident)
    print(f"web process resident memory after each of {ROUNDS} openings and the idle window after it: {steps} MB;"
          f" {(resident[-1] - resident[0]) / (ROUNDS - 1):+.1f} MB an opening, last against first: ratio"
          f" {resident[-1] / resident[0]:.2f}x (target 1x)")


if __name__ == "__main__":
    main()
