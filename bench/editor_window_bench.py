"""The editor window on a three-hour transcript against a twenty-minute one, in the real app.

Figures per size: showing the transcript after it arrives, a cut from Delete to drawn,
one timeline redraw at zoom 1 and at zoom 100, and one frame of scrolling the transcript
end to end. Each prints the ratio of the long to the short transcript (how cost grows)
and its share of a 16 ms frame.
"""

import json
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path[:0] = [str(ROOT), str(ROOT / "e2e"), str(ROOT / "bench")]

from long_media import MEDIA, ffmpeg, speech_hours  # noqa: E402
from real_app import running_app  # noqa: E402
from webdriver import Session  # noqa: E402

FRAME_MS = 16.0
WORDS_PER_SECOND = 2.8
WORDS_PER_SEGMENT = 14

MEASURE = """
const [kind, done] = arguments;
const q = window.quillcut;
const frames = (n) => new Promise((resolve) => {
  const step = (left) => (left === 0 ? resolve() : requestAnimationFrame(() => step(left - 1)));
  step(n);
});
const timed = async (act) => { const t0 = performance.now(); await act(); await frames(2); return performance.now() - t0; };
const median = (xs) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const overlay = () => document.querySelectorAll('.timeline-canvas')[1];
const wheel = (deltaY, ctrlKey) =>
  overlay().dispatchEvent(new WheelEvent('wheel', {deltaY, ctrlKey, clientX: 300, bubbles: true, cancelable: true}));
(async () => {
  if (kind === 'idle') {
    const runs = [];
    for (let i = 0; i < 9; i++) runs.push(await timed(() => {}));
    return median(runs);
  }
  if (kind === 'show') {
    const result = JSON.parse(window.__benchTranscript);
    const runs = [];
    for (let i = 0; i < 3; i++) {
      q.store.setTranscription({words: [], segments: [], language: 'en'});
      await frames(2);
      runs.push(await timed(() => q.store.setTranscription(result)));
    }
    return median(runs);
  }
  if (kind === 'cut') {
    const runs = [];
    for (let i = 0; i < 5; i++) {
      q.store.setSelectedWordIndices([40 + i * 5, 41 + i * 5, 42 + i * 5]);
      await frames(1);
      runs.push(await timed(() => q.store.deleteSelectedWords()));
    }
    return median(runs);
  }
  if (kind === 'redraw-1' || kind === 'redraw-100') {
    for (let i = 0; i < 30; i++) wheel(kind === 'redraw-1' ? 100 : -100, true);
    await frames(3);
    const runs = [];
    for (let i = 0; i < 5; i++) runs.push(await timed(() => q.store.addTimelineMarker(60 + i)));
    return median(runs);
  }
  if (kind === 'scroll') {
    const area = document.querySelector('.word-area');
    area.scrollTop = 0;
    await frames(2);
    const steps = [];
    while (area.scrollTop + area.clientHeight < area.scrollHeight - 1) {
      const t0 = performance.now();
      area.scrollTop += area.clientHeight;
      await frames(1);
      steps.push(performance.now() - t0);
    }
    return median(steps);
  }
})().then(done, (e) => done(String(e)));
"""


def transcript(seconds: float) -> dict:
    """A transcript with words spread evenly over the media, in segments of a sentence or so."""
    count = int(seconds * WORDS_PER_SECOND)
    step = 1 / WORDS_PER_SECOND
    words = [{"word": f"word{i}", "start": round(i * step, 3), "end": round(i * step + step * 0.8, 3),
              "confidence": 0.9} for i in range(count)]
    segments = []
    for first in range(0, count, WORDS_PER_SEGMENT):
        chunk = words[first:first + WORDS_PER_SEGMENT]
        segments.append({"id": len(segments), "start": chunk[0]["start"], "end": chunk[-1]["end"],
                         "text": " ".join(w["word"] for w in chunk), "words": chunk})
    return {"words": words, "segments": segments, "language": "en"}


def media(minutes: int) -> Path:
    target = MEDIA / f"speech-{minutes}min.m4a"
    if not target.exists():
        ffmpeg("-i", str(speech_hours(3)), "-t", str(minutes * 60), "-c", "copy", str(target))
    return target


def measure(session: Session, path: Path, seconds: float) -> dict[str, float]:
    session.execute("window.quillcut.store.loadVideo(arguments[0]); return null", str(path))
    session.execute("window.__benchTranscript = arguments[0]; return null", json.dumps(transcript(seconds)))
    figures = {"two idle frames": session.execute_async(MEASURE, "idle"),
               "show transcript": session.execute_async(MEASURE, "show")}
    print(f"  ({seconds / 60:.0f} min) show transcript: {figures['show transcript']}", file=sys.stderr)
    # The timeline needs its waveform before it draws anything.
    for _ in range(600):
        if session.execute("return document.querySelectorAll('.timeline-canvas').length === 2"):
            break
        session.execute_async("setTimeout(arguments[0], 500)")
    for kind, label in [("cut", "delete to cut drawn"), ("redraw-1", "timeline redraw, zoom 1"),
                        ("redraw-100", "timeline redraw, zoom 100"), ("scroll", "transcript scroll frame")]:
        figures[label] = session.execute_async(MEASURE, kind)
        print(f"  ({seconds / 60:.0f} min) {label}: {figures[label]}", file=sys.stderr)
    return figures


def main() -> None:
    long_media, short_media = speech_hours(3), media(20)
    with running_app() as session:
        short = measure(session, short_media, 20 * 60)
        long = measure(session, long_media, 3 * 3600)
    print("editor window: 3 h transcript (30,240 words) against 20 min (3,360 words), median ms")
    print(f"  two idle frames (included in every figure): {long['two idle frames']:.1f} ms vs {short['two idle frames']:.1f} ms")
    for label, short_ms in short.items():
        if label == "two idle frames":
            continue
        long_ms = long[label]
        if not isinstance(long_ms, (int, float)) or not isinstance(short_ms, (int, float)):
            print(f"  {label}: failed ({long_ms!r}, {short_ms!r})")
            continue
        print(f"  {label}: {long_ms:.1f} ms vs {short_ms:.1f} ms, ratio {long_ms / max(short_ms, 0.01):.2f}x,"
              f" {long_ms / FRAME_MS:.2f} of a 16 ms frame")


if __name__ == "__main__":
    main()
