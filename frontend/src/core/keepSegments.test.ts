import { describe, expect, it } from "vitest";
import type { TimeRange } from "./documentModel";
import { deletedWordIndices, getKeepSegments, getWordAtTime } from "./keepSegments";
import { seededRandom, storeWithMedia, word } from "./testFixtures";
import type { Word } from "./transcript";

const cut = (start: number, end: number): TimeRange => ({ id: `cut_${start}`, start, end });
const abc = [word("A", 0, 1), word("B", 1.2, 2), word("C", 2.5, 3)];

describe("keep segments", () => {
  it.each([
    ["a cut holding B whole deletes it", abc, [cut(1.1, 2.1)], 60, [[0, 1], [2.5, 3]]],
    ["a cut between words deletes nothing", abc, [cut(1.0, 1.2)], 60, [[0, 3]]],
    ["a cut covering a word only partly keeps it", [word("A", 1, 1.5)], [cut(1.2, 2)], 60, [[1, 1.5]]],
    ["the time before the first word is never kept", [word("A", 4, 5), word("B", 5.5, 7)], [], 60, [[4, 7]]],
    ["without words the whole media is kept", [], [cut(1, 2)], 30, [[0, 30]]],
    ["every word deleted leaves nothing", abc, [cut(0, 3)], 60, []],
    ["a kept word between deleted ones stands alone", abc, [cut(0, 1), cut(2.5, 3)], 60, [[1.2, 2]]],
  ])("%s", (_case, words, cuts, duration, expected) => {
    const store = storeWithMedia(duration, words);
    for (const { start, end } of cuts) store.addCutRange(start, end);
    expect(store.getKeepSegments().map(({ start, end }) => [start, end])).toEqual(expected);
  });

  it("orders deleted words by cut range first and index second, each once", () => {
    const words = Array.from({ length: 20 }, (_, i) => word(`w${i}`, i, i + 1));
    expect(deletedWordIndices(words, [cut(10, 20), cut(0, 5), cut(3, 12)])).toEqual([10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9]);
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
  it("deletes exactly what the cut-by-word scan deletes, in its order, and keeps no deleted word", () => {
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
        return { id: `cut_${i}`, start: tenths(start), end: tenths(start + Math.floor(random() * 30)) };
      });
      const t = tenths(k);
      const deleted = deletedWordIndices(words, cuts);
      expect(deleted).toEqual(scanDeleted(words, cuts));
      const keep = getKeepSegments(words, cuts, t);
      for (const i of deleted) {
        expect(keep.some((s) => words[i].start < s.end && words[i].end > s.start)).toBe(false);
      }
    }
  });
});
