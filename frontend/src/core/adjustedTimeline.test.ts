import { describe, expect, it } from "vitest";
import { mergeCutRanges, mergeSpans } from "./adjustedTimeline";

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
