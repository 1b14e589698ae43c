import { describe, expect, it } from "vitest";
import type { Word } from "../core/transcript";
import {
  indexRange,
  isLowConfidence,
  readConfidenceThreshold,
  searchMatches,
  wordLook,
  wordTooltip,
  zonesOfWord,
  type WordFacts,
} from "./wordStates";

const word = (text: string, start = 1, end = 1.5, confidence = 0.9): Word => ({ word: text, start, end, confidence });

const none: WordFacts = {
  zones: {},
  cut: "none",
  dragMode: null,
  selected: false,
  hovered: false,
  currentMatch: false,
  current: false,
  match: false,
};
const zone = { id: "z", start: 0, end: 10 };

describe("word looks", () => {
  it.each([
    ["nothing", none, null],
    ["cut and mute: cut wins", { ...none, zones: { cut: zone, mute: zone } }, "cut"],
    ["a cut hides the selection", { ...none, zones: { cut: zone }, selected: true }, "cut"],
    ["the selection shows over a mute", { ...none, zones: { mute: zone }, selected: true }, "selected"],
    ["speed before selection", { ...none, zones: { speed: zone }, selected: true }, "speed"],
    ["a cut drag range over a speed zone", { ...none, zones: { speed: zone }, dragMode: "cut" }, "cut-drag"],
    ["a mute drag over a selection", { ...none, dragMode: "mute", selected: true }, "selected"],
    ["hovered before the current word", { ...none, hovered: true, current: true }, "hovered"],
    ["current match before the current word", { ...none, currentMatch: true, current: true, match: true }, "current-match"],
    ["a match under gain", { ...none, match: true, zones: { gain: zone } }, "match"],
    ["held whole by touching cuts reads as cut", { ...none, cut: "whole", selected: true }, "cut"],
    ["partly cut shows its own tint", { ...none, cut: "part", zones: { mute: zone } }, "cut-partial"],
    ["the selection shows over a partly cut word", { ...none, cut: "part", selected: true }, "selected"],
  ] as [string, WordFacts, string | null][])("%s", (_name, facts, look) => {
    expect(wordLook(facts)).toBe(look);
  });

  it("finds the first zone of each kind that holds the word wholly", () => {
    const zones = {
      cutRanges: [{ id: "c1", start: 1.2, end: 3 }, { id: "c2", start: 0, end: 2 }, { id: "c3", start: 0, end: 5 }],
      muteRanges: [{ id: "m1", start: 1, end: 1.5 }],
      gainRanges: [],
      speedRanges: [],
    };
    expect(zonesOfWord(word("a"), zones)).toEqual({ cut: zones.cutRanges[1], mute: zones.muteRanges[0] });
  });
});

describe("confidence", () => {
  it.each([
    [null, 0.45, true],
    [null, 0.6, false],
    [null, 0, false],
    ["0", 0.45, false],
    ["nonsense", 0.45, true],
  ])("threshold stored as %s, confidence %s flagged: %s", (stored, confidence, flagged) => {
    const threshold = readConfidenceThreshold({ getItem: () => stored });
    expect(isLowConfidence(word("a", 0, 1, confidence), threshold, false)).toBe(flagged);
  });

  it("zones outrank the flag, and the tooltip says it all", () => {
    expect(isLowConfidence(word("a", 0, 1, 0.3), 0.6, true)).toBe(false);
    expect(wordTooltip(word("a", 3.456, 4, 0.456), true)).toBe(
      "3.46s — confidence: 46% ⚠️ Low confidence — Ctrl+click to seek, double-click to edit",
    );
    expect(wordTooltip(word("a", 0, 1, 0), false)).toBe("0.00s — confidence: N/A — Ctrl+click to seek, double-click to edit");
  });
});

describe("search and ranges", () => {
  const words = ["The", "cat", "and", "the", "other", "THE"].map((w) => word(w));
  it.each([
    ["the", [0, 3, 4, 5]],
    ["  THE ", [0, 3, 4, 5]],
    ["the cat", []],
    ["", []],
  ])("%s matches %j", (query, expected) => {
    expect(searchMatches(words, query)).toEqual(expected);
  });

  describe("with a speaker filter", () => {
    const spoken = ["Hello", "there", "hello", "back", "hello"].map((text, i) => ({
      ...word(text),
      speaker: ["Diane", "Diane", "Sam Reed", "Sam Reed", undefined][i],
    }));
    it.each([
      ["speaker:Diane", [0, 1]],
      ["speaker:diane hello", [0]],
      ["hello speaker:DIANE", [0]],
      ['speaker:"Sam Reed" hello', [2]],
      ['speaker:"sam reed', [2, 3]],
      ["speaker:Sam", []],
      ["speaker:", []],
      ["speaker:Nobody", []],
    ])("%s matches %j", (query, expected) => {
      expect(searchMatches(spoken, query)).toEqual(expected);
    });
  });

  it("selects ascending whichever way the drag went", () => {
    expect(indexRange(12, 9)).toEqual([9, 10, 11, 12]);
    expect(indexRange(3, 3)).toEqual([3]);
  });
});
