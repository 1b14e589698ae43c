import { describe, expect, it } from "vitest";
import { formatClock, progressClickTime, steppedPosition } from "./clock";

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
});
