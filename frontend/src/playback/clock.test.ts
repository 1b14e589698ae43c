import { describe, expect, it } from "vitest";
import { barShare, formatClock, progressClickTime, steppedPosition } from "./clock";

describe("player clock and transport", () => {
  it.each([
    [65.9, "1:05"],
    [760, "12:40"],
    [0, "0:00"],
    [Number.NaN, "0:00"],
  ])("%s s reads %s", (t, text) => {
    expect(formatClock(t)).toBe(text);
  });

  it.each([
    ["back from 3 s", 3, -5, 60, 0],
    ["forward 2 s before the end", 58, 5, 60, 60],
    ["forward in the middle", 10, 5, 60, 15],
  ])("%s", (_name, position, step, duration, expected) => {
    expect(steppedPosition(position, step, duration)).toBe(expected);
  });

  it("a click on the bar with no duration seeks to 0", () => {
    expect(progressClickTime(50, 100, 0)).toBe(0);
    expect(progressClickTime(25, 100, 60)).toBe(15);
  });

  it.each([
    ["a whole column", 0.5004, 1000, 0.5],
    ["the next column", 0.5006, 1000, 0.501],
    ["past the end", 1.2, 1000, 1],
    ["a bar not laid out yet", 0.25, 0, 0.25],
  ])("the bar shows %s", (_name, share, columns, shown) => {
    expect(barShare(share, columns)).toBeCloseTo(shown, 12);
  });
});
