import { describe, expect, it } from "vitest";
import {
  applyWheel,
  atLeastOnePixel,
  chooseRulerSpacing,
  formatShortTime,
  hitTest,
  labelDecimals,
  resizeZone,
  tickTimes,
  type HitScene,
} from "./timelineGeometry";

describe("ruler", () => {
  it.each([
    [100, 1, 0.5],
    [1, 120, 60],
    [0.01, 600, 600],
    [10_000, 0.05, 0.05],
  ])("at %s px/s the spacing is %s s major, %s s minor", (p, major, minor) => {
    expect(chooseRulerSpacing(p)).toEqual({ major, minor });
  });

  it.each([
    [75.36, "1:15.3"],
    [5, "5.0s"],
    [59.96, "60.0s"],
    [120, "2:00.0"],
    [0, "0.0s"],
  ])("labels %s as %s", (t, label) => {
    expect(formatShortTime(t)).toBe(label);
  });

  it("labels ticks closer than a tenth apart with two decimals, so neighbours differ", () => {
    const { major } = chooseRulerSpacing(2000);
    expect(tickTimes(4.5, 0.12, major).map((t) => formatShortTime(t, labelDecimals(major)))).toEqual(["4.50s", "4.55s", "4.60s", "4.65s"]);
    expect(formatShortTime(3600 + 75.05, 2)).toBe("61:15.05");
  });

  it("steps ticks without floating-point drift", () => {
    expect(tickTimes(0, 0.3, 0.1)).toEqual([0, 0.1, 0.2, 0.3, 0.4]);
  });
});

describe("wheel", () => {
  const view = { width: 1000, zoom: 1, scroll: 0, total: 100 };
  it("zooms about the pointer within 1..100", () => {
    const once = applyWheel(view, { x: 500, deltaX: 0, deltaY: -1, zoomModifier: true });
    const twice = applyWheel(once, { x: 500, deltaX: 0, deltaY: -1, zoomModifier: true });
    expect([once.zoom, twice.zoom]).toEqual([1.25, 1.5625]);
    // 50 s was under the pointer and stays there.
    expect(twice.scroll + 500 / ((1000 * twice.zoom) / 100)).toBeCloseTo(50);
    expect(applyWheel(view, { x: 0, deltaX: 0, deltaY: 1, zoomModifier: true }).zoom).toBe(1);
    expect(applyWheel({ ...view, zoom: 90 }, { x: 0, deltaX: 0, deltaY: -1, zoomModifier: true }).zoom).toBe(100);
  });

  it("zooms on long media until the strip shows two seconds", () => {
    let hour = { width: 1000, zoom: 1, scroll: 0, total: 3600 };
    for (let i = 0; i < 60; i++) hour = applyWheel(hour, { x: 500, deltaX: 0, deltaY: -1, zoomModifier: true });
    expect(hour.zoom).toBe(1800);
  });

  it.each([
    ["left at offset 0 stays at 0", { ...view, zoom: 4 }, -100, 0],
    ["at zoom 1 everything fits", view, 300, 0],
    ["right scrolls by 1.5 x delta", { ...view, zoom: 4 }, 100, 3.75],
    ["never past the end", { ...view, zoom: 4, scroll: 74 }, 1000, 75],
  ])("scroll %s", (_name, start, deltaY, scroll) => {
    expect(applyWheel(start, { x: 0, deltaX: 0, deltaY, zoomModifier: false }).scroll).toBeCloseTo(scroll);
  });
});

describe("a zone as drawn", () => {
  it.each([
    ["as wide as it is", 10, 30, { x: 10, width: 20 }],
    ["a sliver is one pixel wide, centred on it", 10, 10.2, { x: 9.6, width: 1 }],
    ["a zone of no width still shows", 10, 10, { x: 9.5, width: 1 }],
  ])("%s", (_case, xs, xe, drawn) => {
    const shown = atLeastOnePixel(xs, xe);
    expect(shown.x).toBeCloseTo(drawn.x, 9);
    expect(shown.width).toBeCloseTo(drawn.width, 9);
  });
});

describe("hit test", () => {
  const scene: HitScene = {
    zones: {
      cut: [{ id: "cut_1", start: 2, end: 5 }],
      mute: [{ id: "mute_2", start: 10, end: 20 }],
      gain: [],
      speed: [],
    },
    visible: { cut: true, mute: true, gain: true, speed: true },
    selected: { type: "cut", id: "cut_1" },
    toX: (t) => t * 10,
    height: 121,
  };
  const centre = 71;
  it.each([
    ["the ruler", 30, 10, "press", null],
    ["a selected zone's edge anywhere in the band", 21, 30, "press", { type: "cut", id: "cut_1", edge: "start" }],
    ["an unselected edge off its handle is its body", 101, 30, "press", { type: "mute", id: "mute_2", edge: "move" }],
    ["an unselected edge on its handle", 105, centre, "press", { type: "mute", id: "mute_2", edge: "start" }],
    ["inside a mute body", 150, 40, "press", { type: "mute", id: "mute_2", edge: "move" }],
    ["empty waveform", 80, 40, "press", null],
    ["the shape variant ignores unselected zones", 100, centre, "shape", null],
    ["the shape variant finds the selected end", 57, 40, "shape", { type: "cut", id: "cut_1", edge: "end" }],
  ])("%s", (_name, x, y, variant, expected) => {
    expect(hitTest(scene, x as number, y as number, variant as "press" | "shape")).toEqual(expected);
  });

  it("skips hidden kinds", () => {
    expect(hitTest({ ...scene, visible: { ...scene.visible, mute: false } }, 150, 40, "press")).toBeNull();
  });
});

describe("resizing", () => {
  it.each([
    ["start dragged past the end stops 0.05 s short", "start", 4, { start: 4.95, end: 5 }],
    ["end dragged below zero stops 0.05 s past the start", "end", -6, { start: 2, end: 2.05 }],
    ["start never below 0", "start", -9, { start: 0, end: 5 }],
    ["end never past the media", "end", 100, { start: 2, end: 60 }],
  ])("%s", (_name, edge, delta, expected) => {
    const result = resizeZone(edge as "start" | "end", { start: 2, end: 5 }, delta as number, 60);
    expect(result.start).toBeCloseTo(expected.start);
    expect(result.end).toBeCloseTo(expected.end);
  });
});
