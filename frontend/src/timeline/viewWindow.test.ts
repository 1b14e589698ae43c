import { describe, expect, it } from "vitest";
import { centredOn, detailSpan, dragWindow, following, grabWindow, overviewFrame, overviewTime, zoomedTo } from "./viewWindow";

// An hour of display time; at zoom 10 the detail strip shows six minutes.
const hour = { zoom: 10, scroll: 600, total: 3600 };

describe("the overview and the detail's window", () => {
  it.each([
    ["the whole media at zoom 1", { zoom: 1, scroll: 0, total: 3600 }, { x: 0, width: 1000 }],
    ["six minutes from the tenth", hour, { x: 1000 / 6, width: 100 }],
    ["a window thinner than the frame's least width, kept grabbable", { zoom: 1800, scroll: 1800, total: 3600 }, { x: 498.278, width: 4 }],
    ["the thinnest window at the very end stays inside", { zoom: 1800, scroll: 3598, total: 3600 }, { x: 996, width: 4 }],
  ])("frames %s", (_case, view, frame) => {
    const found = overviewFrame(view, 1000);
    expect(found.x).toBeCloseTo(frame.x, 3);
    expect(found.width).toBeCloseTo(frame.width, 9);
  });

  it("reads the overview as the whole timeline, clamped at its ends", () => {
    expect([overviewTime(250, 1000, 3600), overviewTime(-5, 1000, 3600), overviewTime(1200, 1000, 3600), overviewTime(5, 0, 3600)]).toEqual([
      900, 0, 3600, 0,
    ]);
  });

  it.each([
    ["on the frame takes hold of it where it is", 700, 600, 100],
    ["left of the frame centres the window there", 300, 120, 180],
    ["near the start centres as near as the start allows", 10, 0, 10],
    ["near the end centres as near as the end allows", 3590, 3240, 350],
  ])("a press %s", (_case, at, scroll, grab) => {
    const pressed = grabWindow(hour, at);
    expect(pressed.view.scroll).toBeCloseTo(scroll, 9);
    expect(pressed.grab).toBeCloseTo(grab, 9);
    expect(pressed.view.zoom).toBe(10);
  });

  it("drags the window with the pointer, held where it was taken, never past either end", () => {
    const { view, grab } = grabWindow(hour, 700);
    expect(dragWindow(view, grab, 1000).scroll).toBeCloseTo(900, 9);
    expect(dragWindow(view, grab, 20).scroll).toBe(0);
    expect(dragWindow(view, grab, 3599).scroll).toBeCloseTo(3240, 9);
  });
});

describe("following the playhead", () => {
  it.each([
    ["inside the window stays put", 800, 600],
    ["at the window's right edge stays put", 960, 600],
    ["past the right edge centres it", 961, 781],
    ["before the window centres it", 100, 0],
  ])("a playhead %s", (_case, p, scroll) => {
    expect(following(hour, p).scroll).toBeCloseTo(scroll, 9);
  });

  it("hands back the same window when nothing moves, so nothing redraws", () => {
    expect(following(hour, 800)).toBe(hour);
  });
});

describe("zoom to a span", () => {
  it.each([
    ["a minute shows with a margin either side", 1200, 1260, 1197, 1263],
    ["either order", 1260, 1200, 1197, 1263],
    ["a word on an hour zooms only to the least span, centred on it", 1800, 1800.3, 1799.15, 1801.15],
    ["more than the media shows everything", 0, 3600, 0, 3600],
    ["the very end stays inside the media", 3598, 3600, 3597.8, 3600],
  ])("%s", (_case, start, end, shownStart, shownEnd) => {
    const shown = detailSpan(zoomedTo(hour, start, end));
    expect(shown.start).toBeCloseTo(shownStart, 6);
    expect(shown.end).toBeCloseTo(shownEnd, 6);
  });

  it("centres without changing the zoom", () => {
    expect(centredOn(hour, 1800)).toEqual({ ...hour, scroll: 1620 });
  });
});
