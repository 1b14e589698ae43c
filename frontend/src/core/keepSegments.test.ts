import { describe, expect, it } from "vitest";
import type { TimeRange } from "./documentModel";
import { mergeCutRanges } from "./adjustedTimeline";
import { cutCover, deletedWordIndices, getWordAtTime, keptSpans, singleCutTest } from "./keepSegments";
import { seededRandom, storeWithMedia, word } from "./testFixtures";
import type { Word } from "./transcript";

const cut = (start: number, end: number): TimeRange => ({ id: `cut_${start}`, start, end });
const abc = [word("A", 0, 1), word("B", 1.2, 2), word("C", 2.5, 3)];

describe("kept time", () => {
  it.each([
    ["no cuts keep the whole media, head and tail", [], 60, [[0, 60]]],
    ["a cut between words removes exactly its time", [cut(1.0, 1.2)], 3, [[0, 1], [1.2, 3]]],
    ["overlapping cuts merge", [cut(1, 3), cut(2, 4)], 10, [[0, 1], [4, 10]]],
    ["adjacent cuts merge", [cut(2, 3), cut(3, 4)], 10, [[0, 2], [4, 10]]],
    ["a nested cut adds nothing", [cut(1, 5), cut(2, 3)], 10, [[0, 1], [5, 10]]],
    ["unsorted cuts", [cut(6, 7), cut(1, 2)], 10, [[0, 1], [2, 6], [7, 10]]],
    ["cuts past the media are clamped", [cut(-2, 1), cut(9, 12)], 10, [[1, 9]]],
    ["empty and reversed cuts are dropped", [cut(3, 3), cut(5, 4)], 10, [[0, 10]]],
    ["a cut over everything keeps nothing", [cut(0, 10)], 10, []],
    ["empty media keeps nothing", [cut(1, 2)], 0, []],
  ])("%s", (_case, cuts, duration, expected) => {
    expect(keptSpans(cuts, duration).map(({ start, end }) => [start, end])).toEqual(expected);
  });

  it("is what the store gives the export, whatever the words", () => {
    const store = storeWithMedia(60, abc);
    store.addZone("cut", 1.1, 2.1);
    expect(store.getKeepSegments()).toEqual([{ start: 0, end: 1.1 }, { start: 2.1, end: 60 }]);
  });

  it("keeps and cuts add up to the media on random cuts", () => {
    const random = seededRandom(3);
    for (let round = 0; round < 300; round++) {
      const duration = Math.floor(random() * 100) / 4;
      const cuts = Array.from({ length: Math.floor(random() * 10) }, (_, i) => {
        const start = random() * 30 - 3;
        return { id: `cut_${i}`, start, end: start + random() * 8 - 1 };
      });
      const kept = keptSpans(cuts, duration);
      const merged = mergeCutRanges(cuts, duration);
      const total = (spans: { start: number; end: number }[]) => spans.reduce((sum, s) => sum + s.end - s.start, 0);
      expect(total(kept) + total(merged)).toBeCloseTo(Math.max(duration, 0), 9);
      for (const span of kept) expect(merged.some((c) => c.start < span.end && c.end > span.start)).toBe(false);
    }
  });

  it.each([
    ["held whole by one cut", [cut(0.5, 2.5)], "whole"],
    ["held whole by two touching cuts", [cut(0.5, 1.5), cut(1.5, 2.5)], "whole"],
    ["covered in part", [cut(1.5, 2.5)], "part"],
    ["covered at both ends with a gap", [cut(0.5, 1.2), cut(1.8, 2.5)], "part"],
    ["touched only at its edge", [cut(2, 3)], "none"],
  ])("a word 1–2 s %s is cut %s", (_case, cuts, cover) => {
    expect(cutCover({ start: 1, end: 2 }, cuts)).toBe(cover);
  });

  it("orders deleted words by cut range first and index second, each once", () => {
    const words = Array.from({ length: 20 }, (_, i) => word(`w${i}`, i, i + 1));
    expect(deletedWordIndices(words, [cut(10, 20), cut(0, 5), cut(3, 12)])).toEqual([10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9]);
  });
});

describe("held by one cut", () => {
  it.each([
    ["exactly a cut's span", [cut(1, 2)], true],
    ["two touching cuts together but neither alone", [cut(0.5, 1.5), cut(1.5, 2.5)], false],
    ["a later-starting cut that ends further", [cut(0, 1.5), cut(0.9, 3), cut(1.2, 1.4)], true],
    ["a cut starting just after the word", [cut(1.01, 3)], false],
    ["a cut without a number", [{ id: "cut_x", start: Number.NaN, end: 3 }], false],
  ])("a word 1–2 s: %s", (_case, cuts, held) => {
    expect(singleCutTest(cuts)({ start: 1, end: 2 })).toBe(held);
  });
});

describe("word at a time", () => {
  it.each([
    [1, 0],
    [1.1, 1],
    [1.5, 1],
    [-3, 0],
    [99, 2],
    [2.5, 2],
  ])("at %s s is word %s", (t, index) => {
    expect(getWordAtTime(abc, t)).toBe(index);
  });

  it("is -1 without words", () => {
    expect(getWordAtTime([], 3)).toBe(-1);
  });
});

/** The definition itself: every cut against every word, in cut order. */
function scanDeleted(words: readonly Word[], cuts: readonly TimeRange[]): number[] {
  const result: number[] = [];
  for (const c of cuts) {
    words.forEach((w, i) => {
      if (w.start >= c.start && w.end <= c.end && !result.includes(i)) result.push(i);
    });
  }
  return result;
}

describe("on random transcripts", () => {
  it("deletes exactly what the cut-by-word scan deletes, in its order, and keeps no time of a deleted word", () => {
    const random = seededRandom(7);
    for (let round = 0; round < 200; round++) {
      // Times in whole tenths, so cuts often share a start or an end with a word exactly.
      const tenths = (k: number) => k / 10;
      const words: Word[] = [];
      let k = Math.floor(random() * 20);
      for (let i = 0; i < 1 + Math.floor(random() * 40); i++) {
        const length = Math.floor(random() * 8);
        words.push(word(`w${i}`, tenths(k), tenths(k + length)));
        k += length + Math.floor(random() * 4);
      }
      const cuts = Array.from({ length: Math.floor(random() * 8) }, (_, i) => {
        const start = Math.floor(random() * k);
        return { id: `cut_${i}`, start: tenths(start), end: tenths(start + 1 + Math.floor(random() * 30)) };
      });
      const t = tenths(k);
      const deleted = deletedWordIndices(words, cuts);
      expect(deleted).toEqual(scanDeleted(words, cuts));
      const inCut = singleCutTest(cuts);
      expect(words.flatMap((w, i) => (inCut(w) ? [i] : []))).toEqual([...deleted].sort((a, b) => a - b));
      const keep = keptSpans(cuts, t);
      for (const i of deleted) {
        expect(keep.some((s) => words[i].start < s.end && words[i].end > s.start)).toBe(false);
      }
    }
  });
});
