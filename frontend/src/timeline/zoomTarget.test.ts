import { describe, expect, it } from "vitest";
import { zoomTarget } from "./zoomTarget";

const words = [0, 1, 2, 3].map((i) => ({ word: `w${i}`, start: i * 2, end: i * 2 + 1.5, confidence: 1 }));

describe("what zoom to selection shows", () => {
  it.each([
    ["the selected words, first start to last end, in any order", null, null, [2, 1], { start: 2, end: 5.5 }],
    ["the marked range before the selection, either way round", 7, 3, [0], { start: 3, end: 7 }],
    ["the words while only one mark is set", 3, null, [3], { start: 6, end: 7.5 }],
    ["nothing without either", null, null, [], null],
    ["nothing for a selection gone stale", null, null, [9], null],
  ])("%s", (_case, markInTime, markOutTime, selectedWordIndices, span) => {
    expect(zoomTarget({ markInTime, markOutTime, selectedWordIndices, words })).toEqual(span);
  });
});
