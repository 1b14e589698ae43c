import { describe, expect, it } from "vitest";
import { displayToSourceTime, sourceToDisplayTime } from "./adjustedTimeline";
import { outputLength, outputPiecesOf } from "./outputTime";
import { buildOutputTimeline } from "./outputTimeline";
import { seededRandom } from "./testFixtures";

const cut = (start: number, end: number) => ({ id: `cut_${start}`, start, end });
const speed = (start: number, end: number, value: number) => ({ id: `speed_${start}`, start, end, speed: value });

describe("the output timeline", () => {
  it.each([
    ["nothing edited", { duration: 30, cutRanges: [], speedRanges: [] }, 30],
    ["two cuts", { duration: 10, cutRanges: [cut(2, 3), cut(5, 6)], speedRanges: [] }, 8],
    ["cuts and a double-speed zone", { duration: 10, cutRanges: [cut(2, 3), cut(5, 6)], speedRanges: [speed(7, 9, 2)] }, 7],
    ["a slow zone across a cut", { duration: 10, cutRanges: [cut(4, 6)], speedRanges: [speed(3, 7, 0.5)] }, 10],
    ["overlapping cuts and one past the end", { duration: 10, cutRanges: [cut(1, 4), cut(3, 5), cut(9, 12)], speedRanges: [] }, 5],
    ["everything cut", { duration: 10, cutRanges: [cut(0, 10)], speedRanges: [] }, 0],
  ])("with %s lasts exactly what the export writes", (_case, state, length) => {
    const { displayDuration, segments } = buildOutputTimeline(state);
    expect(displayDuration).toBe(outputLength(outputPiecesOf(state)));
    expect(displayDuration).toBeCloseTo(length, 9);
    // The segments cover the whole source with no gap, and the last ends where the output does.
    expect(segments[0]?.sourceStart).toBe(0);
    expect(segments[segments.length - 1]?.sourceEnd).toBe(state.duration);
    segments.slice(1).forEach((s, i) => expect([s.sourceStart, s.displayStart]).toEqual([segments[i].sourceEnd, segments[i].displayEnd]));
    expect(segments[segments.length - 1]?.displayEnd).toBeCloseTo(length, 9);
  });

  it.each([
    ["before the cut", 1.5, 1.5],
    ["inside the cut: its joint", 2.5, 2],
    ["inside the double-speed zone", 8, 5.5],
    ["the end", 10, 7],
  ])("places a moment %s where it plays", (_case, source, display) => {
    const state = { duration: 10, cutRanges: [cut(2, 3), cut(5, 6)], speedRanges: [speed(7, 9, 2)] };
    const { segments, displayDuration } = buildOutputTimeline(state);
    expect(sourceToDisplayTime(source, segments, 10)).toBeCloseTo(display, 9);
    // Back from the output, a moment in a cut comes out at the cut's start: the last kept moment before the joint.
    expect(displayToSourceTime(display, segments, displayDuration, 10)).toBeCloseTo(source === 2.5 ? 2 : source, 9);
  });

  it("clamps without segments", () => {
    expect([sourceToDisplayTime(-1, [], 10), displayToSourceTime(12, [], 0, 10)]).toEqual([0, 10]);
  });

  it("maps every kept moment there and back to itself", () => {
    const random = seededRandom(11);
    for (let round = 0; round < 100; round++) {
      const duration = 1 + random() * 600;
      const spans = (n: number, longest: number) =>
        Array.from({ length: n }, (_, i) => {
          const start = random() * duration;
          return { id: `z${i}`, start, end: start + random() * longest };
        });
      const state = {
        duration,
        cutRanges: spans(Math.floor(random() * 30), random() < 0.3 ? 0.1 : 20),
        speedRanges: spans(Math.floor(random() * 3), 30).map((z) => ({ ...z, speed: 0.5 + random() * 2 })),
      };
      const { segments, displayDuration } = buildOutputTimeline(state);
      for (const piece of outputPiecesOf(state)) {
        const t = piece.start + random() * (piece.end - piece.start);
        expect(displayToSourceTime(sourceToDisplayTime(t, segments, duration), segments, displayDuration, duration)).toBeCloseTo(t, 6);
      }
    }
  });

  it("is empty without media", () => {
    expect(buildOutputTimeline({ duration: 0, cutRanges: [cut(1, 2)], speedRanges: [] })).toEqual({ segments: [], displayDuration: 0 });
  });
});
