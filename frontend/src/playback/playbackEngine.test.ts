import { describe, expect, it } from "vitest";
import { applyCutJumps, PlaybackEngine, speedAt, type PlaybackElement, type SpeedRange, type TimeRange } from "./playbackEngine";

/** A media element that only keeps its state and its listeners. */
class FakeMedia extends EventTarget {
  currentTime = 0;
  playbackRate = 1;
  muted = false;
  paused = true;
  ended = false;
  duration = 60;
  async play() {
    this.paused = false;
    this.dispatchEvent(new Event("play"));
  }
  pause() {
    this.paused = true;
    this.dispatchEvent(new Event("pause"));
  }
}

function setup(zones: { cutRanges?: TimeRange[]; muteRanges?: TimeRange[]; speedRanges?: SpeedRange[] }) {
  const reported = { time: [] as number[], playing: [] as boolean[], duration: [] as number[] };
  const queued: (() => void)[] = [];
  const engine = new PlaybackEngine(
    {
      zones: () => ({ cutRanges: [], muteRanges: [], speedRanges: [], ...zones }),
      setCurrentTime: (t) => reported.time.push(t),
      setIsPlaying: (p) => reported.playing.push(p),
      setDuration: (d) => reported.duration.push(d),
    },
    { request: (cb) => queued.push(cb), cancel: (h) => (queued[h - 1] = () => {}) },
  );
  const media = new FakeMedia();
  engine.bind(media as unknown as PlaybackElement);
  const runFrame = () => queued.splice(0).forEach((cb) => cb());
  return { engine, media, reported, runFrame };
}

describe("cut jumps", () => {
  const chained = [
    { start: 10, end: 12 },
    { start: 12, end: 15 },
  ];
  it.each([
    ["into chained cuts", 11, chained, 15, 2],
    ["exactly at a cut's end", 12, [{ start: 10, end: 12 }], 12, 0],
    ["before any cut", 9, chained, 9, 0],
  ])("%s", (_name, p, cuts, position, jumps) => {
    expect(applyCutJumps(p, cuts)).toEqual({ position, jumps });
  });

  it("stops at ten jumps; the next check crosses the rest", () => {
    const eleven = Array.from({ length: 11 }, (_, i) => ({ start: i, end: i + 1 }));
    const { media, engine } = setup({ cutRanges: eleven });
    media.currentTime = 0;
    engine.check();
    expect(media.currentTime).toBe(10);
    engine.check();
    expect(media.currentTime).toBe(11);
  });
});

describe("the check", () => {
  it("mutes inside mute ranges and follows speed ranges over any other rate", () => {
    const { media, engine, reported } = setup({
      muteRanges: [{ start: 5, end: 6 }],
      speedRanges: [{ start: 20, end: 30, speed: 2 }],
    });
    const at = (t: number) => {
      media.currentTime = t;
      engine.check();
      return [media.muted, media.playbackRate];
    };
    expect(at(5.5)).toEqual([true, 1]);
    expect(at(25)).toEqual([false, 2]);
    media.playbackRate = 1.5;
    expect(at(31)).toEqual([false, 1]);
    expect(speedAt(30, [{ start: 20, end: 30, speed: 2 }])).toBe(1);
    expect(reported.time).toEqual([5.5, 25, 31]);
  });

  it("seeking into a cut lands at its end with the speed there", () => {
    const { media, engine, reported } = setup({
      cutRanges: [{ start: 10, end: 12 }, { start: 12, end: 15 }],
      speedRanges: [{ start: 15, end: 20, speed: 1.5 }],
    });
    engine.seekTo(11);
    expect([media.currentTime, media.playbackRate, reported.time.at(-1)]).toEqual([15, 1.5, 15]);
  });
});

describe("shuttle rate", () => {
  it("multiplies the speed zone under the playhead and survives every check", () => {
    const { media, engine } = setup({ speedRanges: [{ start: 8, end: 12, speed: 2 }] });
    media.currentTime = 10;
    engine.setRateScale(1.5);
    expect(media.playbackRate).toBe(3);
    engine.check();
    expect(media.playbackRate).toBe(3);
    media.currentTime = 20;
    engine.check();
    expect(media.playbackRate).toBe(1.5);
    engine.unbind();
    expect(media.playbackRate).toBe(1);
  });
});

describe("events", () => {
  it("checks on every frame while playing and stops when paused", async () => {
    const { media, engine, reported, runFrame } = setup({ cutRanges: [{ start: 3, end: 4 }] });
    engine.togglePlay();
    await Promise.resolve();
    expect(reported.playing).toEqual([true]);
    media.currentTime = 3.5;
    runFrame();
    expect(media.currentTime).toBe(4);
    engine.togglePlay();
    expect(reported.playing).toEqual([true, false]);
    runFrame();
    media.currentTime = 3.2;
    runFrame();
    expect(media.currentTime).toBe(3.2);
  });

  it("reports the duration on metadata and resets the rate when unbound", () => {
    const { media, engine, reported } = setup({ speedRanges: [{ start: 0, end: 10, speed: 2 }] });
    media.dispatchEvent(new Event("loadedmetadata"));
    expect(reported.duration).toEqual([60]);
    expect(media.playbackRate).toBe(2);
    engine.unbind();
    expect(media.playbackRate).toBe(1);
  });
});
