import { describe, expect, it } from "vitest";
import { buildAdjustedTimeline, displayToSourceTime, mergeCutRanges, mergeSpans, sourceToDisplayTime } from "./adjustedTimeline";
import { seededRandom } from "./testFixtures";

const span = (start: number, end: number) => ({ start, end });

describe("merging cut ranges", () => {
  it.each([
    ["touching ranges merge", [span(2, 3), span(3, 4)], 10, [span(2, 4)]],
    ["ranges are sorted first", [span(6, 7), span(1, 2)], 10, [span(1, 2), span(6, 7)]],
    ["a contained range adds nothing", [span(1, 5), span(2, 3)], 10, [span(1, 5)]],
    ["ranges are clamped to the media", [span(-2, 1), span(9, 12)], 10, [span(0, 1), span(9, 10)]],
    ["ranges outside the media or empty are dropped", [span(11, 12), span(3, 3), span(Number.NaN, 2)], 10, []],
  ])("%s", (_case, cuts, total, expected) => {
    expect(mergeCutRanges(cuts, total)).toEqual(expected);
  });
});

describe("merging spans a gap apart", () => {
  it.each([
    ["spans closer than the gap merge, in any order", [span(5, 6), span(1, 2), span(2.5, 3)], 0.5, [span(1, 3), span(5, 6)]],
    ["spans exactly the gap apart merge", [span(1, 2), span(3, 4)], 1, [span(1, 4)]],
    ["spans further apart stay apart", [span(1, 2), span(3.5, 4)], 1, [span(1, 2), span(3.5, 4)]],
  ])("%s", (_case, spans, gap, expected) => {
    const given = spans.map((s) => ({ ...s }));
    expect(mergeSpans(given, gap)).toEqual(expected);
    expect(given).toEqual(spans);
  });
});

describe("adjusted timeline", () => {
  it("collapses merged cuts to 0.08 s and keeps shorter cuts at their own length", () => {
    const { segments, displayDuration } = buildAdjustedTimeline(10, [span(3, 4), span(2, 3), span(6, 6.05)]);
    expect(segments.map((s) => [s.kind, s.sourceStart, s.sourceEnd, +s.displayStart.toFixed(6), +s.displayEnd.toFixed(6)])).toEqual([
      ["keep", 0, 2, 0, 2],
      ["cut", 2, 4, 2, 2.08],
      ["keep", 4, 6, 2.08, 4.08],
      ["cut", 6, 6.05, 4.08, 4.13],
      ["keep", 6.05, 10, 4.13, 8.08],
    ]);
    expect(displayDuration).toBeCloseTo(8.08, 9);
  });

  it("is one keep segment and the identity mapping without cuts, and empty for no media", () => {
    const { segments, displayDuration } = buildAdjustedTimeline(30, []);
    expect(segments).toEqual([{ kind: "keep", sourceStart: 0, sourceEnd: 30, displayStart: 0, displayEnd: 30 }]);
    expect([sourceToDisplayTime(12.5, segments, 30), displayToSourceTime(12.5, segments, displayDuration, 30)]).toEqual([12.5, 12.5]);
    expect(buildAdjustedTimeline(0, [span(1, 2)])).toEqual({ segments: [], displayDuration: 0 });
  });

  it.each([
    ["before the start", -5, 0, 0],
    ["inside the collapsed cut", 3, 2.04, 3],
    ["past the end", 50, 8.08, 10],
  ])("maps a time %s", (_case, source, display, back) => {
    const { segments, displayDuration } = buildAdjustedTimeline(10, [span(2, 4)]);
    expect(sourceToDisplayTime(source, segments, 10)).toBeCloseTo(display, 9);
    expect(displayToSourceTime(display, segments, displayDuration, 10)).toBeCloseTo(back, 9);
  });

  it("clamps without segments", () => {
    expect([sourceToDisplayTime(-1, [], 10), displayToSourceTime(12, [], 0, 10)]).toEqual([0, 10]);
  });

  it("maps every source time there and back to itself", () => {
    const random = seededRandom(11);
    for (let round = 0; round < 100; round++) {
      const total = 1 + random() * 600;
      const cuts = Array.from({ length: Math.floor(random() * 30) }, () => {
        const start = random() * total;
        return span(start, start + random() * (random() < 0.3 ? 0.1 : 20));
      });
      const { segments, displayDuration } = buildAdjustedTimeline(total, cuts);
      for (let i = 0; i < 50; i++) {
        const t = random() < 0.2 ? cuts[i % Math.max(cuts.length, 1)]?.end ?? 0 : random() * total;
        const x = sourceToDisplayTime(t, segments, total);
        expect(displayToSourceTime(x, segments, displayDuration, total)).toBeCloseTo(Math.min(t, total), 6);
      }
    }
  });
});
