"""The preview across cuts in the real app: how long the picture goes black or stands still,
and how long the sound stops, at each of 20 cuts in a 2-minute video, against plain playback.

What is measured:
- Picture: the screen itself. ffmpeg grabs the player's picture from the X display 30 times a
  second while the media plays; every frame of the video carries its own number as a bar code,
  so each grab reads which frame was on screen, or none (black). A stall is the time one frame
  number (or black) stays on screen; the figure per cut is the longest stall ending where the
  picture leaves the cut's start. Resolution: one grab, 33 ms; the video itself has a new frame
  every 40 ms, so the shortest possible stall reads 33 to 67 ms.
- Sound, as played: the app plays into a private sound server whose null sink is recorded. The
  video's sound is one tone in what the cuts take out and, in what they keep, two others taking
  turns from one cut to the next, so the recording tells, every 5 ms, silence from cut sound from
  the kept sound before or after a cut. The gap at a cut is the
  silence between one kept stretch and the next; a crossing that comes late is heard as cut sound,
  one that comes early as a kept stretch shorter than the media's.
  The cuts are played after the plain run, so the spare element has waited two minutes loaded
  before its first start, at the first cut, as it would in a session.
- Sound, as the page sees it: every display frame records which of the player's elements is
  playing unmuted and its position; the gap at a cut is the time from the last frame that element
  advanced before the cut's start to the first frame an element advanced past it.
Baseline: the same media played straight through, measured at the same source times (for the
recording: the silence between the kept tone and the cut tone, where a cut would begin).
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time
from itertools import pairwise
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path[:0] = [str(ROOT), str(ROOT / "e2e"), str(ROOT / "bench")]

import numpy as np  # noqa: E402

from long_media import MEDIA, ffmpeg  # noqa: E402
from real_app import running_app  # noqa: E402
from scratch import scratch_folder  # noqa: E402
from sound_capture import RATE, read_recording, recording, sound_server  # noqa: E402
from webdriver import Session  # noqa: E402

SECONDS = 120
FPS = 25
BITS = 12
GRAB_FPS = 30
CUTS = [(4.0 + 5.5 * i, 5.5 + 5.5 * i) for i in range(20)]
PLAY_FROM, PLAY_UNTIL = 2.0, CUTS[-1][1] + 3.0
GRAB_W, GRAB_H = 192, 108
# The kept stretches between cuts take turns with the first two tones.
KEPT_HZ, CUT_HZ = (440, 660), 880
SILENCE, CUT = 0, 1
# The recording is read in windows of 10 ms, every 5 ms: the resolution of the sound's figures.
HOP = RATE // 200
WINDOW = 2 * HOP
# Below this amplitude (the tones have 0.5) a window is silence.
QUIET = 0.05
# A kept stretch or a cut's tone shorter than this is a fragment of a crossing, not a stretch.
STRETCH_S = 0.5

# Plays from PLAY_FROM to PLAY_UNTIL and records, every display frame, each element's state.
PLAY = """
const [from, until, done] = arguments;
const q = window.quillcut;
const media = q.playback.media.current;
const videos = [...document.querySelectorAll('.player-video')];
const samples = [];
// Playing starts once the shown element has finished its seek and can play on, or after ten seconds.
const ready = () => new Promise((resolve) => {
  const t0 = performance.now();
  const poll = () => {
    const shown = document.querySelector('.player-video.shown');
    if ((!shown.seeking && shown.readyState >= 3) || performance.now() - t0 > 10000) resolve();
    else setTimeout(poll, 50);
  };
  poll();
});
(async () => {
  media.currentTime = from;
  await ready();
  // Under load WebKit has refused a first play() with an AbortError; a second one went through.
  media.play().catch(() => media.play().catch(() => undefined));
  const t0 = performance.now();
  const sample = () => {
    samples.push([performance.now(), videos.map((v) => [v.paused || v.muted ? 0 : 1, v.currentTime])]);
    if (media.currentTime < until && performance.now() - t0 < 240000) requestAnimationFrame(sample);
    else { media.pause(); done(samples); }
  };
  requestAnimationFrame(sample);
})().catch((e) => done(String(e)));
"""

# Where the picture is on the screen: the video's frame inside its box, in screen pixels.
PICTURE_RECT = """
const v = document.querySelector('.player-video');
const box = v.getBoundingClientRect();
const scale = Math.min(box.width / v.videoWidth, box.height / v.videoHeight);
const w = v.videoWidth * scale, h = v.videoHeight * scale;
return [box.left + (box.width - w) / 2, box.top + (box.height - h) / 2, w, h];
"""


def bar_code_media() -> Path:
    """Two minutes whose top half shows each frame's number in 12 bars, over one tone inside the cuts
    and two others taking turns between them."""
    target = MEDIA / "frame-numbers-cut-tones-2min.mp4"
    if target.exists():
        return target
    MEDIA.mkdir(parents=True, exist_ok=True)
    bars = f"if(lt(Y,H/2),255*mod(floor(N/pow(2,floor(X*{BITS}/W))),2),160)"
    in_cut = "+".join(f"between(t,{start},{end})" for start, end in CUTS)
    cuts_past = "+".join(f"gte(t,{end})" for _, end in CUTS)
    tone = f"if({in_cut},{CUT_HZ},if(mod({cuts_past},2),{KEPT_HZ[1]},{KEPT_HZ[0]}))"
    ffmpeg("-f", "lavfi", "-i", f"color=c=gray:s=384x216:r={FPS}:d={SECONDS},format=yuv420p,geq=lum='{bars}':cb=128:cr=128",
           "-f", "lavfi", "-i", f"aevalsrc=exprs='0.5*sin(2*PI*t*{tone})':s={RATE}:d={SECONDS}",
           "-c:v", "libx264", "-preset", "veryfast", "-crf", "18",
           "-g", "50", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", str(target))
    return target


def frame_number(grab: bytes) -> int | None:
    """The frame number a grab shows, or None when the picture is black."""
    row = grab[GRAB_W * (GRAB_H // 4):GRAB_W * (GRAB_H // 4 + 1)]
    lower = grab[GRAB_W * (GRAB_H * 3 // 4):GRAB_W * (GRAB_H * 3 // 4 + 1)]
    if sum(lower) / len(lower) < 60:
        return None
    bit_width = GRAB_W / BITS
    return sum(1 << bit for bit in range(BITS) if row[int((bit + 0.5) * bit_width)] > 128)


def load(session: Session, path: Path) -> None:
    """Opens the media and waits until the player knows its length."""
    session.execute("window.quillcut.store.loadVideo(arguments[0])", str(path))
    deadline = time.monotonic() + 60
    while not session.execute("return window.quillcut.store.getState().duration"):
        if time.monotonic() > deadline:
            player = session.execute("const m = document.querySelector('.player-video.shown');"
                                     "return m && {ready: m.readyState, network: m.networkState, error: m.error && m.error.code}")
            raise RuntimeError(f"the player never learned the media's length: {player}")
        time.sleep(0.2)


def run(session: Session, cuts: list[tuple[float, float]], folder: Path, server: str) -> tuple[list, list, np.ndarray]:
    """Plays across the span with these cuts; answers the screen's frame numbers, the page's samples
    and what was heard, every 5 ms."""
    session.execute("const q = window.quillcut.store; q.getState().cutRanges.forEach((c) => q.removeZone('cut', c.id));"
                    "for (const [s, e] of arguments[0]) q.addZone('cut', s, e);", cuts)
    x, y, w, h = (round(v) for v in session.execute(PICTURE_RECT))
    origin = session.window_rect()
    # The grabs go to a file: a pipe nobody reads while the page plays would stop ffmpeg once full.
    sound = folder / "sound.raw"
    with tempfile.TemporaryFile(dir=folder) as out, recording(server, sound):
        grab = subprocess.Popen(
            ["ffmpeg", "-nostdin", "-loglevel", "error", "-f", "x11grab", "-framerate", str(GRAB_FPS),
             "-video_size", f"{w}x{h}", "-i", f"{os.environ['DISPLAY']}+{origin['x'] + x},{origin['y'] + y}",
             "-vf", f"scale={GRAB_W}:{GRAB_H},format=gray", "-f", "rawvideo", "-"], stdout=out)
        try:
            samples = session.execute_async(PLAY, PLAY_FROM, PLAY_UNTIL)
        finally:
            grab.terminate()
            grab.wait()
        out.seek(0)
        raw = out.read()
    if isinstance(samples, str):
        raise RuntimeError(f"playback failed: {samples}")
    if max(position for _, elements in samples for _, position in elements) < PLAY_UNTIL:
        print(f"  playback stopped short of {PLAY_UNTIL} s; the figures cover what played", file=sys.stderr)
    size = GRAB_W * GRAB_H
    return [frame_number(raw[i:i + size]) for i in range(0, len(raw) - size + 1, size)], samples, heard(read_recording(sound))


def heard(sound: np.ndarray) -> np.ndarray:
    """Per 5 ms of the recording: SILENCE, CUT for the cut tone, or 2 and 3 for the kept tones."""
    count = (len(sound) - WINDOW) // HOP + 1
    windows = np.lib.stride_tricks.sliding_window_view(sound, WINDOW)[::HOP][:count]
    t = np.arange(WINDOW) / RATE
    tones = np.stack([np.abs(windows @ np.exp(-2j * np.pi * hz * t)) * 2 / WINDOW for hz in (CUT_HZ, *KEPT_HZ)])
    return np.where(tones.max(axis=0) < QUIET, SILENCE, tones.argmax(axis=0) + CUT)


def stretches(labels: np.ndarray) -> list[tuple[int, int, int]]:
    """The runs of one label, as (label, first window, window past the last)."""
    edges = np.flatnonzero(np.diff(labels)) + 1
    starts = np.concatenate(([0], edges))
    ends = np.concatenate((edges, [len(labels)]))
    return [(int(labels[a]), int(a), int(b)) for a, b in zip(starts, ends, strict=True)]


def long_runs(labels: np.ndarray) -> list[tuple[int, int, int]]:
    """The stretches of one tone long enough not to be a fragment, as (label, first, past the last)."""
    shortest = STRETCH_S * RATE / HOP
    return [(kind, a, b) for kind, a, b in stretches(labels) if kind != SILENCE and b - a >= shortest]


def ms(windows: int) -> float:
    return windows * HOP * 1000 / RATE


def crossings_heard(labels: np.ndarray) -> tuple[list[float], list[float], list[float]]:
    """Between each two kept stretches: the silence and the cut sound heard (ms); and each kept
    stretch's length between two crossings (s)."""
    kept = [(a, b) for kind, a, b in long_runs(labels) if kind != CUT]
    silence, cut_sound = [], []
    for (_, end), (start, _) in pairwise(kept):
        between = labels[end:start]
        silence.append(ms(int(np.sum(between == SILENCE))))
        cut_sound.append(ms(int(np.sum(between == CUT))))
    lengths = [ms(b - a) / 1000 for a, b in kept[1:-1]]
    return silence, cut_sound, lengths


def plain_silences(labels: np.ndarray) -> list[float]:
    """Playing straight through: the silence between each kept stretch and the cut tone after it (ms)."""
    return [ms(int(np.sum(labels[end:start] == SILENCE)))
            for (first, _, end), (second, start, _) in pairwise(long_runs(labels)) if first != CUT and second == CUT]


def picture_stalls(frames: list, at: list[float]) -> list[float]:
    """Per source time: the longest stretch (ms) that one frame, or black, stayed on screen within
    a second either side of the picture reaching that time."""
    stalls = []
    for t in at:
        mark = round(t * FPS)
        # A misread bar code gives a number far off; the frame reaching t lies within a second of it.
        first = next((i for i, n in enumerate(frames) if n is not None and mark <= n < mark + FPS), None)
        if first is None:
            stalls.append(float("nan"))
            continue
        window = frames[max(0, first - GRAB_FPS):first + GRAB_FPS]
        longest = run = 1
        for before, now in pairwise(window):
            run = run + 1 if now == before else 1
            longest = max(longest, run)
        stalls.append(longest * 1000 / GRAB_FPS)
    return stalls


def sound_gaps(samples: list, at: list[float], ends: list[float]) -> list[float]:
    """Per source time t (with its landing point): from the last advance before t to the first at or past the landing."""
    advances = []
    for (_, prev), (t_now, now) in pairwise(samples):
        for (audible, pos), (_, pos_before) in zip(now, prev, strict=True):
            if audible and pos > pos_before:
                advances.append((t_now, pos))
    gaps = []
    for t, landing in zip(at, ends, strict=True):
        before = [wall for wall, pos in advances if pos < t]
        after = [wall for wall, pos in advances if pos >= landing and (not before or wall > before[-1])]
        gaps.append(after[0] - before[-1] if before and after else float("nan"))
    return gaps


def black_grabs(frames: list) -> int:
    """Black grabs from the first frame of the played span on (before it the player may not be drawn yet)."""
    mark = round(PLAY_FROM * FPS)
    first = next((i for i, n in enumerate(frames) if n is not None and mark <= n < mark + FPS), len(frames))
    return sum(n is None for n in frames[first:])


def frame_interval(samples: list) -> float:
    return statistics.median(b[0] - a[0] for a, b in pairwise(samples))


def main() -> None:
    path = bar_code_media()
    with (scratch_folder() as folder, sound_server(folder) as server,
          running_app(script_timeout_ms=400_000, env={"PULSE_SERVER": server}) as session):
        load(session, path)
        plain_frames, plain_samples, plain_heard = run(session, [], folder, server)
        print(f"  plain playback: {len(plain_frames)} grabs", file=sys.stderr)
        cut_frames, cut_samples, cut_heard = run(session, CUTS, folder, server)
        print(f"  across the cuts: {len(cut_frames)} grabs", file=sys.stderr)
    starts = [s for s, _ in CUTS]
    figures = {
        "longest black-or-stalled picture at a cut": (picture_stalls(cut_frames, [e for _, e in CUTS]),
                                                      picture_stalls(plain_frames, starts)),
        "sound gap at a cut as the page sees it": (sound_gaps(cut_samples, starts, [e for _, e in CUTS]),
                                                   sound_gaps(plain_samples, starts, starts)),
    }
    silence, cut_sound, lengths = crossings_heard(cut_heard)
    plain = plain_silences(plain_heard)
    black = black_grabs(cut_frames), black_grabs(plain_frames)
    print(f"sound as played across {len(silence)} cuts against {len(plain)} places of plain playback, ms (resolution {ms(1):.0f})")
    print(f"  silence at a cut, per cut: {[round(x) for x in silence]} vs {[round(x) for x in plain]}", file=sys.stderr)
    floor = ms(1)
    print(f"  silence at a cut: median {statistics.median(silence):.0f} vs {statistics.median(plain):.0f},"
          f" ratio {max(statistics.median(silence), floor) / max(statistics.median(plain), floor):.2f}x;"
          f" worst {max(silence):.0f} vs {max(plain):.0f}, ratio {max(max(silence), floor) / max(max(plain), floor):.2f}x")
    print(f"  sound from inside a cut heard at a crossing: median {statistics.median(cut_sound):.0f}, worst {max(cut_sound):.0f};"
          f" a kept stretch lasted {min(lengths):.3f} to {max(lengths):.3f} s (the media's: 4.000 s)")
    print(f"preview across {len(CUTS)} cuts in a {SECONDS} s video against plain playback, ms")
    for label, (cut, plain) in figures.items():
        print(f"  {label}, per cut: {[round(x) for x in cut]} vs {[round(x) for x in plain]}", file=sys.stderr)
        worst_cut, worst_plain = max(cut), max(plain)
        print(f"  {label}: worst {worst_cut:.0f} vs {worst_plain:.0f}, ratio {worst_cut / max(worst_plain, 1):.2f}x;"
              f" median {statistics.median(cut):.0f} vs {statistics.median(plain):.0f}")
    print(f"  black grabs while playing: {black[0]} vs {black[1]};"
          f" the page drew a frame every {frame_interval(cut_samples):.0f} vs {frame_interval(plain_samples):.0f} ms (median)")


if __name__ == "__main__":
    main()
