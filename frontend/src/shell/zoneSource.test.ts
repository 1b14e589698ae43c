import { describe, expect, it } from "vitest";
import { evenWords } from "../core/testFixtures";
import { zoneSource, type ZoneSource } from "./zoneSource";

const words = evenWords(10);

describe("where a zone comes from", () => {
  it.each<[string, number | null, number | null, number[], "marks" | "selection", ZoneSource | null]>([
    ["marks in either order", 9, 6, [], "marks", { from: "marks", start: 6, end: 9 }],
    ["marks win over a selection for the toolbar", 6, 9, [2, 3], "marks", { from: "marks", start: 6, end: 9 }],
    ["the selection wins over marks for the shortcut", 6, 9, [4, 2, 3], "selection", { from: "selection", runs: [{ first: 2, last: 4 }] }],
    ["marks closer than 0.01 s", 4, 4.005, [], "marks", { from: "short marks" }],
    ["a span of exactly 0.01 s despite rounding", 2, 2.01, [], "selection", { from: "marks", start: 2, end: 2.01 }],
    ["one mark alone counts for nothing", 3, null, [1], "marks", { from: "selection", runs: [{ first: 1, last: 1 }] }],
    ["one speaker's words spread over the transcript, run by run", null, null, [7, 1, 2, 5], "selection", { from: "selection", runs: [{ first: 1, last: 2 }, { first: 5, last: 5 }, { first: 7, last: 7 }] }],
    ["a selection past the words counts for nothing", null, null, [8, 12], "selection", null],
    ["nothing at all", null, null, [], "marks", null],
  ])("%s", (_name, markInTime, markOutTime, selectedWordIndices, first, expected) => {
    expect(zoneSource({ markInTime, markOutTime, selectedWordIndices, words }, first)).toEqual(expected);
  });
});
