"""Edits of long media in the real editor window: 30,000 words with 2,000 cuts against a two-minute show.

Each step is timed in the page from the user's act until the frame after the one that shows its
result, less two idle frames timed just before (the frame pacing every step includes): Delete of a selection until its
tint and the timeline's cut are drawn, undo and redo until the tint is gone and back, a seek (a
Ctrl+click on a word) until the current word is drawn (the playhead moves with it), a page down and an end-to-end
jump of the transcript until the view is filled with words, a zoom step of the timeline until it
is drawn again, and the autosave an edit sets off once edits pause: the longest the page's main
thread is held from a quarter of a second before it is due until its last piece has been handed to
the host, beside the longest over a quarter of a second of idling just before. Each figure prints its
share of a 16 ms frame and the ratio of the long show to the short one, whose cuts are as dense.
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
LONG_WORDS = 30_000
LONG_CUTS = 2_000
WORDS_PER_SEGMENT = 14
SHORT_MINUTES = 2
LONG_HOURS = 3
# As many words a second as the long show has, so both read alike.
WORDS_PER_SECOND = LONG_WORDS / (LONG_HOURS * 3600)
WORDS_PER_CUT = LONG_WORDS // LONG_CUTS

STEPS = ["delete", "undo", "redo", "seek", "page down", "end to end", "zoom", "autosave"]

MEASURE = """
const [kind, done] = arguments;
const RUNS = 7;
// The pause after an edit the autosave waits for, and the idle stretch measured before it is due.
const SETTLE_MS = 2000;
const STRETCH_MS = 250;
const q = window.quillcut;
const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
// Every drawing of the timeline's surface starts by clearing it: the page notes when each was last drawn.
if (!window.__drawnAt) {
  const drawnAt = new WeakMap();
  const clear = CanvasRenderingContext2D.prototype.clearRect;
  CanvasRenderingContext2D.prototype.clearRect = function (...args) {
    drawnAt.set(this.canvas, performance.now());
    return clear.apply(this, args);
  };
  window.__drawnAt = drawnAt;
}
const main = document.querySelector('.timeline-canvas');
const overlay = document.querySelector('.timeline-overlay');
const drawnSince = (canvas, t0) => (window.__drawnAt.get(canvas) ?? -1) >= t0;
const area = document.querySelector('.word-area');
const word = (index) => area.querySelector(`.word[data-index="${index}"]`);
const looks = (index, look) => word(index)?.classList.contains(`look-${look}`) ?? false;
// The act, then frames until one begins with its result in place, then the next, which follows its painting.
const until = async (act, shown) => {
  const t0 = performance.now();
  act();
  for (let i = 0; i === 0 || !shown(t0); i++) {
    if (i > 600) throw new Error(`${kind}: the result was not shown within 600 frames`);
    await frame();
  }
  await frame();
  return performance.now() - t0;
};
const settle = async () => { for (let i = 0; i < 3; i++) await frame(); };
// Each step beside the two idle frames just before it, so a busy moment of the machine weighs on both.
const timed = async (act, shown) => {
  await settle();
  const idle = await until(() => {}, () => true);
  return {idle, whole: await until(act, shown)};
};
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const summary = (runs) => ({
  whole: median(runs.map((r) => r.whole)),
  idle: median(runs.map((r) => r.idle)),
  net: median(runs.map((r) => Math.max(0, r.whole - r.idle))),
});
const key = (init) => document.body.dispatchEvent(new KeyboardEvent('keydown', {bubbles: true, cancelable: true, ...init}));
// Words wholly in view, without a tint, with two such words after them.
const plainWordsInView = () => {
  const view = area.getBoundingClientRect();
  const inView = [...area.querySelectorAll('.word')].filter((element) => {
    const box = element.getBoundingClientRect();
    return box.top >= view.top && box.bottom <= view.bottom && ![...element.classList].some((c) => c.startsWith('look-'));
  }).map((element) => Number(element.dataset.index));
  const plain = new Set(inView);
  return inView.filter((index) => plain.has(index + 1) && plain.has(index + 2));
};
// The rendered segments cover the view.
const filled = () => {
  const segments = [...area.querySelectorAll('.segment')];
  if (segments.length === 0) return false;
  const top = Math.min(...segments.map((s) => s.offsetTop));
  const bottom = Math.max(...segments.map((s) => s.offsetTop + s.offsetHeight));
  return top <= area.scrollTop && bottom >= Math.min(area.scrollTop + area.clientHeight, area.scrollHeight);
};

(async () => {
  // Delete, undo and redo on the same words: five cuts, each undone and then redone.
  if (kind === 'edits') {
    area.scrollTop = area.scrollHeight / 2;
    await settle();
    const starts = plainWordsInView().filter((_, i) => i % 4 === 0).slice(0, RUNS);
    if (starts.length < RUNS) throw new Error(`only ${starts.length} plain words in view`);
    const runs = {delete: [], undo: [], redo: []};
    for (const first of starts) {
      q.store.setSelectedWordIndices([first, first + 1, first + 2]);
      runs.delete.push(await timed(() => key({key: 'Delete'}), (t0) => looks(first, 'cut') && drawnSince(main, t0)));
    }
    for (const first of [...starts].reverse()) {
      runs.undo.push(await timed(() => key({key: 'z', ctrlKey: true}), (t0) => !looks(first, 'cut') && drawnSince(main, t0)));
    }
    for (const first of starts) {
      const redo = () => key({key: 'Z', ctrlKey: true, shiftKey: true});
      runs.redo.push(await timed(redo, (t0) => looks(first, 'cut') && drawnSince(main, t0)));
    }
    q.store.setSelectedWordIndices([]);
    return {delete: summary(runs.delete), undo: summary(runs.undo), redo: summary(runs.redo)};
  }
  if (kind === 'seek') {
    await settle();
    const targets = plainWordsInView().filter((_, i) => i % 3 === 0).slice(0, RUNS);
    const runs = [];
    for (const index of targets) {
      const press = () => word(index).dispatchEvent(new MouseEvent('mousedown', {bubbles: true, cancelable: true, ctrlKey: true}));
      // The playhead is placed in the same task that makes the word current.
      runs.push(await timed(press, () => looks(index, 'current')));
      area.dispatchEvent(new MouseEvent('mouseup', {bubbles: true}));
    }
    return {seek: summary(runs)};
  }
  if (kind === 'scroll') {
    const pages = [];
    const jumps = [];
    area.scrollTop = area.scrollHeight / 4;
    for (let i = 0; i < RUNS; i++) pages.push(await timed(() => { area.scrollTop += area.clientHeight; }, filled));
    for (let i = 0; i < RUNS; i++) jumps.push(await timed(() => { area.scrollTop = i % 2 ? 0 : area.scrollHeight; }, filled));
    return {'page down': summary(pages), 'end to end': summary(jumps)};
  }
  if (kind === 'zoom') {
    const wheel = (deltaY) =>
      overlay.dispatchEvent(new WheelEvent('wheel', {deltaY, ctrlKey: true, clientX: 300, bubbles: true, cancelable: true}));
    const runs = [];
    for (let i = 0; i < RUNS; i++) runs.push(await timed(() => wheel(i < RUNS / 2 ? -100 : 100), (t0) => drawnSince(main, t0)));
    return {zoom: summary(runs)};
  }
  // An edit, then the longest gap between turns of a message loop, which runs whenever the main thread is
  // free, from a moment before the autosave is due until the last piece of its text has been posted to the host.
  if (kind === 'autosave') {
    const command = window.webkit.messageHandlers.command;
    const post = command.postMessage.bind(command);
    let posted = null;
    command.postMessage = (message) => {
      if (message?.name === 'write_autosave' && !message.args?.more) posted = performance.now();
      return post(message);
    };
    const channel = new MessageChannel();
    const longestGap = (until) => new Promise((resolve) => {
      let last = performance.now();
      let longest = 0;
      channel.port1.onmessage = () => {
        const now = performance.now();
        longest = Math.max(longest, now - last);
        last = now;
        if (until(now)) resolve(longest);
        else channel.port2.postMessage(null);
      };
      channel.port2.postMessage(null);
    });
    const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    area.scrollTop = area.scrollHeight / 3;
    await settle();
    const starts = plainWordsInView().slice(0, 1);
    if (starts.length === 0) throw new Error('no plain words in view');
    const runs = [];
    try {
      for (let i = 0; i < RUNS; i++) {
        if (i % 2 === 0) {
          q.store.setSelectedWordIndices([starts[0], starts[0] + 1]);
          key({key: 'Delete'});
        } else {
          key({key: 'z', ctrlKey: true});
        }
        await wait(SETTLE_MS - 2 * STRETCH_MS);
        const idleFrom = performance.now();
        const idle = await longestGap((now) => now - idleFrom >= STRETCH_MS);
        posted = null;
        const whole = await longestGap((now) => posted !== null && now - posted > 50);
        runs.push({idle, whole});
      }
    } finally {
      delete command.postMessage;
      channel.port1.close();
    }
    return {autosave: summary(runs)};
  }
})().then(done, (e) => done(String(e)));
"""

OPEN = """
const [path, result, cuts, done] = arguments;
const store = window.quillcut.store;
const until = async (condition) => {
  for (let i = 0; !condition(); i++) {
    if (i > 1200) throw new Error('the media or the timeline did not come up');
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
};
(async () => {
  store.loadVideo(path);
  await until(() => store.getState().duration > 0);
  store.setTranscription(JSON.parse(result));
  const project = store.saveProject();
  store.loadProject({...project, cutRanges: cuts.map(([start, end], i) => ({id: `cut_${i + 1}`, start, end}))});
  await until(() => store.getState().duration > 0 && document.querySelector('.timeline-canvas')
    && document.querySelector('.timeline-overlay'));
  return store.getState().cutRanges.length;
})().then(done, (e) => done(String(e)));
"""


def transcript(count: int) -> dict:
    """A transcript of `count` words spread evenly, in segments of a sentence or so."""
    step = 1 / WORDS_PER_SECOND
    words = [{"word": f"word{i}", "start": round(i * step, 3), "end": round(i * step + step * 0.8, 3),
              "confidence": 0.9} for i in range(count)]
    segments = []
    for first in range(0, count, WORDS_PER_SEGMENT):
        chunk = words[first:first + WORDS_PER_SEGMENT]
        segments.append({"id": len(segments), "start": chunk[0]["start"], "end": chunk[-1]["end"],
                         "text": " ".join(w["word"] for w in chunk), "words": chunk})
    return {"words": words, "segments": segments, "language": "en"}


def cuts(words: list[dict]) -> list[tuple[float, float]]:
    """A cut over two words in every WORDS_PER_CUT, as an edited show has them."""
    return [(words[i]["start"], words[i + 1]["end"]) for i in range(WORDS_PER_CUT // 2, len(words) - 1, WORDS_PER_CUT)]


def media(minutes: int) -> Path:
    target = MEDIA / f"speech-{minutes}min.m4a"
    if not target.exists():
        ffmpeg("-i", str(speech_hours(LONG_HOURS)), "-t", str(minutes * 60), "-c", "copy", str(target))
    return target


def measure(session: Session, path: Path, count: int) -> dict[str, dict[str, float]]:
    result = transcript(count)
    opened = session.execute_async(OPEN, str(path), json.dumps(result), cuts(result["words"]))
    if not isinstance(opened, int):
        raise RuntimeError(f"The benchmark could not open its project: {opened}")
    figures: dict[str, dict[str, float]] = {}
    for kind in ["edits", "seek", "scroll", "zoom", "autosave"]:
        answer = session.execute_async(MEASURE, kind)
        if not isinstance(answer, dict):
            raise RuntimeError(f"The benchmark's {kind} step failed: {answer}")
        figures.update(answer)
    print(f"  ({count} words, {opened} cuts) {json.dumps(figures)}", file=sys.stderr)
    return figures


def main() -> None:
    long_media, short_media = speech_hours(LONG_HOURS), media(SHORT_MINUTES)
    short_words = round(SHORT_MINUTES * 60 * WORDS_PER_SECOND)
    with running_app() as session:
        short = measure(session, short_media, short_words)
        long = measure(session, long_media, LONG_WORDS)
    print(f"editor window: {LONG_WORDS:,} words with {len(cuts(transcript(LONG_WORDS)['words'])):,} cuts against "
          f"{SHORT_MINUTES} min ({short_words} words), median ms; net of the two idle frames measured before each run")
    for step in STEPS:
        ours, baseline = long[step], short[step]
        # The ratio is of the whole steps: a net figure of a step that fits its frame is about nothing.
        print(f"  {step}: {ours['net']:.1f} ms net, {ours['net'] / FRAME_MS:.2f} of a 16 ms frame (2 min: {baseline['net']:.1f} ms);"
              f" whole step {ours['whole']:.1f} ms vs {baseline['whole']:.1f} ms, ratio {ours['whole'] / baseline['whole']:.2f}x"
              f" (idle frames {ours['idle']:.1f} vs {baseline['idle']:.1f} ms)")

if __name__ == "__main__":
    main()
