import { describe, expect, it } from "vitest";
import { keptSpans } from "./keepSegments";
import { outputLength, outputPieces, sourceToOutputTime } from "./outputTime";

const cut = (start: number, end: number) => ({ id: `cut_${start}`, start, end });
const speed = (start: number, end: number, value: number) => ({ id: `speed_${start}`, start, end, speed: value });

describe("output time", () => {
  // 0–10 s of media, cuts 2–3 and 5–6, twice as fast from 7 to 9: the output is 2 + 2 + 1 + 1 + 1 = 7 s.
  const pieces = outputPieces(keptSpans([cut(2, 3), cut(5, 6)], 10), [speed(7, 9, 2)]);

  it.each([
    ["the start", 0, 0],
    ["before the first cut", 1.5, 1.5],
    ["inside a cut: the next kept moment", 2.5, 2],
    ["at a cut's end", 3, 2],
    ["after two cuts", 6.5, 4.5],
    ["inside the speed zone", 8, 5.5],
    ["after the speed zone", 9.5, 6.5],
    ["the end", 10, 7],
    ["past the end", 12, 7],
  ])("at %s", (_case, source, output) => {
    expect(sourceToOutputTime(source, pieces)).toBeCloseTo(output, 9);
  });

  it("lasts the kept time at its speeds", () => {
    expect(outputLength(pieces)).toBeCloseTo(7, 9);
    expect(outputLength(outputPieces(keptSpans([], 30), []))).toBe(30);
  });

  it("takes a zone's speed from where each piece starts, as playback does", () => {
    const overlapping = outputPieces(keptSpans([], 4), [speed(1, 3, 2), speed(2, 4, 0.5)]);
    expect(overlapping.map((p) => [p.start, p.end, p.speed])).toEqual([[0, 1, 1], [1, 2, 2], [2, 3, 2], [3, 4, 0.5]]);
  });

  it("is 0 for nothing kept", () => {
    expect(sourceToOutputTime(3, [])).toBe(0);
  });
});
