import { describe, expect, it } from "vitest";
import { parseGainDb, parseSpeedFactor, readStoredNumber } from "./layoutSettings";

const storage = (value: string | null) => ({ getItem: () => value });

describe("layout settings", () => {
  it.each([
    [null, 0.5],
    ["0", 0.5],
    ["wide", 0.5],
    ["0.3", 0.3],
    ["0.95", 0.95],
  ])("a stored split of %s reads as %s", (stored, expected) => {
    expect(readStoredNumber(storage(stored), "quillcut:splitRatio", 0.5)).toBe(expected);
  });

  it.each([
    ["3", 3, 3],
    ["-30", -24, 0.25],
    ["99", 24, 4],
    ["abc", 0, 1],
    ["", 0, 1],
    ["1.5", 1.5, 1.5],
  ])("the zone fields read %s as %s dB and %sx", (text, gain, speed) => {
    expect(parseGainDb(text)).toBe(gain);
    expect(parseSpeedFactor(text)).toBe(speed);
  });
});
