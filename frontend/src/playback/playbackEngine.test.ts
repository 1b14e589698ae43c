import { describe, expect, it } from "vitest";
import type { SpeedRange, TimeRange } from "./cutCrossing";
import { PlaybackEngine, type PlaybackElement } from "./playbackEngine";

/** A media element that keeps its state and listeners; a seek completes when the test says so. */
class FakeMedia extends EventTarget {
  currentTime = 0;
  playbackRate = 1;
  muted = false;
  paused = true;
  ended = false;
  seeking = false;
  readyState = 4;
  duration = 60;
  async play() {
    this.paused = false;
    this.dispatchEvent(new Event("play"));
  }
  pause() {
    this.paused = true;
    this.dispatchEvent(new Event("pause"));
  }
  seeked() {
    this.dispatchEvent(new Event("seeked"));
  }
  /** Plays on to `t`, as the element reports while playing. */
  playTo(t: number) {
    this.currentTime = t;
    this.dispatchEvent(new Event("timeupdate"));
  }
}

function setup(zones: { cutRanges?: TimeRange[]; muteRanges?: TimeRange[]; speedRanges?: SpeedRange[] }) {
  const reported = { time: [] as number[], playing: [] as boolean[], duration: [] as number[] };
  const picture = { shown: [] as FakeMedia[], held: [] as FakeMedia[] };
  // Callbacks waiting for the next display frame, or for `ms` milliseconds.
  const queued: { callback: () => void; ms?: number }[] = [];
  const queue = (entry: { callback: () => void; ms?: number }) => {
    queued.push(entry);
    return () => {
      if (queued.includes(entry)) queued.splice(queued.indexOf(entry), 1);
    };
  };
  const engine = new PlaybackEngine(
    {
      zones: () => ({ cutRanges: [], muteRanges: [], speedRanges: [], ...zones }),
      setCurrentTime: (t) => reported.time.push(t),
      setIsPlaying: (p) => reported.playing.push(p),
      setDuration: (d) => reported.duration.push(d),
    },
    { request: (callback) => queue({ callback }), after: (callback, ms) => queue({ callback, ms }) },
  );
  const first = new FakeMedia();
  const second = new FakeMedia();
  engine.bind(first as unknown as PlaybackElement, second as unknown as PlaybackElement, {
    show: (element) => picture.shown.push(element as unknown as FakeMedia),
    hold: (element) => picture.held.push(element as unknown as FakeMedia),
  });
  const runFrame = () => queued.splice(0).forEach(({ callback }) => callback());
  const at = (t: number) => {
    (engine.shown() as unknown as FakeMedia).currentTime = t;
    engine.check();
  };
  return { engine, first, second, reported, picture, runFrame, at, queued };
}

describe("crossing cuts on the pair", () => {
  it("sends the spare ahead to the next cut's end and swaps to it at the cut, still playing", async () => {
    const { engine, first, second, reported, picture, at } = setup({ cutRanges: [{ start: 10, end: 12 }] });
    expect(picture.shown).toEqual([first]);
    await first.play();
    at(5);
    expect([second.currentTime, second.paused]).toEqual([12, true]);
    second.seeked();
    at(10.01);
    expect(engine.shown()).toBe(second);
    expect(picture.shown.at(-1)).toBe(second);
    expect([first.paused, second.paused, second.currentTime]).toEqual([true, false, 12]);
    // The hidden element's pause is the engine's own doing and says nothing about playback.
    expect(reported.playing).not.toContain(false);
    expect(reported.time.at(-1)).toBe(12);
    expect(picture.held).toEqual([]);
  });

  it("while playing, leaves a cut that starts within half the last frame's advance", async () => {
    const { engine, first, second, at } = setup({ cutRanges: [{ start: 10, end: 12 }] });
    await first.play();
    at(9.9);
    second.seeked();
    at(9.96);
    expect(engine.shown()).toBe(first);
    at(9.99);
    expect([engine.shown(), second.currentTime]).toEqual([second, 12]);
  });

  it("seeks the shown element, holding its frame, when the spare has not finished its seek", () => {
    const { engine, first, second, picture, at } = setup({ cutRanges: [{ start: 10, end: 12 }] });
    at(5);
    at(10.5);
    expect([engine.shown(), first.currentTime, second.currentTime]).toEqual([first, 12, 12]);
    expect(picture.held).toEqual([first]);
  });

  it("the swapped-out element becomes the spare for the cut after", async () => {
    const { engine, first, second, at } = setup({
      cutRanges: [
        { start: 10, end: 12 },
        { start: 30, end: 31 },
      ],
    });
    await first.play();
    at(5);
    second.seeked();
    at(10.2);
    at(13);
    expect([engine.shown(), first.currentTime]).toEqual([second, 31]);
    first.seeked();
    at(30);
    expect([engine.shown(), first.paused, second.paused]).toEqual([first, false, true]);
  });

  it.each([
    ["overlapping and touching cuts", [{ start: 10, end: 12 }, { start: 11, end: 15 }, { start: 15, end: 16 }], 11, 16],
    ["eleven cuts end to end", Array.from({ length: 11 }, (_, i) => ({ start: i, end: i + 1 })), 0, 11],
    ["a position exactly at a cut's end", [{ start: 10, end: 12 }], 12, 12],
    ["a cut reaching past the media's end", [{ start: 50, end: 90 }], 55, 60],
  ])("leaves %s in one check", (_name, cuts, p, position) => {
    const { engine, reported, at } = setup({ cutRanges: cuts });
    at(p);
    expect([engine.shown()!.currentTime, reported.time.at(-1)]).toEqual([position, position]);
  });

  it("a change of the cuts sends the spare to the new next cut", () => {
    const zones = { cutRanges: [{ start: 10, end: 12 }] };
    const { second, at } = setup(zones);
    at(5);
    // As the store does, a change brings a new list.
    zones.cutRanges = [{ start: 8, end: 9 }];
    at(5.1);
    expect(second.currentTime).toBe(9);
  });
});

describe("seeks from outside", () => {
  it("land past a cut on the shown element, holding its frame until the new one shows", () => {
    const { engine, first, reported, picture } = setup({
      cutRanges: [{ start: 10, end: 12 }, { start: 12, end: 15 }],
      speedRanges: [{ start: 15, end: 20, speed: 1.5 }],
    });
    engine.seekTo(11);
    expect([first.currentTime, first.playbackRate, reported.time.at(-1)]).toEqual([15, 1.5, 15]);
    expect(picture.held).toEqual([first]);
  });

  it("to where the spare waits swap at once", () => {
    const { engine, second, picture, at } = setup({ cutRanges: [{ start: 10, end: 12 }] });
    at(5);
    second.seeked();
    engine.seekTo(11);
    expect([engine.shown(), picture.held]).toEqual([second, []]);
  });

  it("wait for metadata before preparing the spare", () => {
    const { second, at } = setup({ cutRanges: [{ start: 10, end: 12 }] });
    second.readyState = 0;
    at(5);
    expect(second.currentTime).toBe(0);
  });
});

describe("zones at the playhead", () => {
  it("mutes inside mute ranges and follows speed ranges over any other rate", () => {
    const { first, reported, at } = setup({
      muteRanges: [{ start: 5, end: 6 }],
      speedRanges: [{ start: 20, end: 30, speed: 2 }],
    });
    const state = (t: number) => {
      at(t);
      return [first.muted, first.playbackRate];
    };
    expect(state(5.5)).toEqual([true, 1]);
    expect(state(25)).toEqual([false, 2]);
    first.playbackRate = 1.5;
    expect(state(31)).toEqual([false, 1]);
    expect(reported.time).toEqual([5.5, 25, 31]);
  });

  it("a swap gives the element coming in the mute and speed of where it starts", async () => {
    const { first, second, at } = setup({
      cutRanges: [{ start: 10, end: 12 }],
      muteRanges: [{ start: 12, end: 13 }],
      speedRanges: [{ start: 11, end: 14, speed: 2 }],
    });
    await first.play();
    at(5);
    second.seeked();
    at(10);
    expect([second.muted, second.playbackRate]).toEqual([true, 2]);
  });

  it("a shuttle rate multiplies the speed zone and survives every check", () => {
    const { engine, first, at } = setup({ speedRanges: [{ start: 8, end: 12, speed: 2 }] });
    first.currentTime = 10;
    engine.setRateScale(1.5);
    expect(first.playbackRate).toBe(3);
    at(10);
    expect(first.playbackRate).toBe(3);
    at(20);
    expect(first.playbackRate).toBe(1.5);
    engine.unbind();
    expect(first.playbackRate).toBe(1);
  });
});

describe("events", () => {
  it("checks on every frame while playing and stops when paused", async () => {
    const { engine, first, reported, runFrame } = setup({ cutRanges: [{ start: 3, end: 4 }] });
    engine.togglePlay();
    await Promise.resolve();
    expect(reported.playing).toEqual([true]);
    first.currentTime = 3.5;
    runFrame();
    expect(first.currentTime).toBe(4);
    engine.togglePlay();
    expect(reported.playing).toEqual([true, false]);
    runFrame();
    first.currentTime = 3.2;
    runFrame();
    expect(first.currentTime).toBe(3.2);
  });

  it.each([
    ["far from every turn", 5, 1, "calm"],
    ["a cut ahead", 9.8, 1, "frame"],
    ["a mute range beginning", 19.8, 1, "frame"],
    ["a mute range ending", 20.8, 1, "frame"],
    ["a speed range ahead at twice the speed", 29.6, 2, "frame"],
    ["the same distance at the normal speed", 29.6, 1, "calm"],
  ])("while playing, checks near a turn on every display frame, elsewhere at a video's pace: %s", async (_name, p, rate, cadence) => {
    const { engine, first, runFrame, queued } = setup({
      cutRanges: [{ start: 10, end: 12 }],
      muteRanges: [{ start: 20, end: 21 }],
      speedRanges: [{ start: 30, end: 40, speed: 1.5 }],
    });
    engine.togglePlay();
    await Promise.resolve();
    first.currentTime = p;
    engine.setRateScale(rate);
    runFrame();
    expect(queued.map(({ ms }) => (ms === undefined ? "frame" : "calm"))).toEqual([cadence]);
  });

  it("takes the duration from the shown element only, and resets both rates when unbound", () => {
    const { engine, first, second, reported } = setup({ speedRanges: [{ start: 0, end: 10, speed: 2 }] });
    second.dispatchEvent(new Event("loadedmetadata"));
    expect(reported.duration).toEqual([]);
    first.dispatchEvent(new Event("loadedmetadata"));
    expect([reported.duration, first.playbackRate]).toEqual([[60], 2]);
    engine.unbind();
    expect([first.playbackRate, second.playbackRate, engine.shown()]).toEqual([1, 1, null]);
  });
});

describe("the spare's first start", () => {
  const loaded = (...elements: FakeMedia[]) => elements.forEach((e) => e.dispatchEvent(new Event("canplaythrough")));

  it("plays the loaded spare muted until it has played enough, then sends it back, unseen by the store", () => {
    const { first, second, reported } = setup({});
    second.currentTime = 7;
    loaded(first, second);
    expect([first.paused, second.paused, second.muted]).toEqual([true, false, true]);
    // A jump is a seek, not playing.
    for (const t of [7.5, 8, 20, 20.4]) second.playTo(t);
    expect(second.paused).toBe(false);
    second.playTo(20.5);
    expect([second.paused, second.currentTime]).toEqual([true, 7]);
    expect(reported.playing).toEqual([]);
    loaded(second);
    expect(second.paused).toBe(true);
    // Until a new source is loaded.
    second.dispatchEvent(new Event("emptied"));
    loaded(second);
    expect(second.paused).toBe(false);
  });

  it("keeps the spare from waiting at a cut until its first start is over", async () => {
    const { engine, first, second, at } = setup({ cutRanges: [{ start: 10, end: 12 }] });
    loaded(second);
    await first.play();
    at(5);
    expect([second.paused, second.currentTime]).toEqual([false, 0]);
    second.playTo(0.8);
    second.playTo(1.5);
    at(5.1);
    expect([second.paused, second.currentTime]).toEqual([true, 12]);
    second.seeked();
    at(10);
    expect([engine.shown(), second.paused, second.muted]).toEqual([second, false, false]);
  });

  it("starts an element that has never played once a swap while paused makes it the spare", () => {
    const { engine, first, second, at } = setup({ cutRanges: [{ start: 10, end: 12 }] });
    at(5);
    second.seeked();
    engine.seekTo(11);
    expect([engine.shown(), first.paused, first.muted]).toEqual([second, false, true]);
  });
});
