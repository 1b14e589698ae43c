import { describe, expect, it } from "vitest";
import type { Word } from "../core/transcript";
import { reviewKey, reviewQueue, ReviewedWords, type ReviewOptions } from "./reviewQueue";

const w = (word: string, start: number, end: number, confidence = 0.9): Word => ({ word, start, end, confidence });

/** One second of sound at 100 levels a second, loud from 0.2 s to 0.8 s and from 1.5 s to 3 s. */
const levels = {
  sampleRate: 100,
  samples: Array.from({ length: 300 }, (_, i) => ((i >= 20 && i < 80) || i >= 150 ? 0.5 : 0.0005)),
};
const options = (change: Partial<ReviewOptions> = {}): ReviewOptions => ({ threshold: 0.6, levels, reviewed: new Set(), cutRanges: [], ...change });

describe("the review queue", () => {
  it.each<[string, Word[], Array<[number, string[]]>]>([
    ["a sure word over sound", [w("hello", 0.2, 0.6)], []],
    ["a doubtful word", [w("hello", 0.2, 0.6, 0.3)], [[0, ["low confidence"]]]],
    ["unknown confidence is no doubt", [w("hello", 0.2, 0.6, 0)], []],
    ["a word planted over silence", [w("hello", 0.2, 0.6), w("Thus,", 0.9, 1.3, 0.1)], [[1, ["low confidence", "no sound"]]]],
    ["a short word over two seconds", [w("a", 1.5, 2.9)], [[0, ["implausible length"]]]],
    ["a long word in an instant", [w("respectable", 1.5, 1.6)], [[0, ["implausible length"]]]],
    ["a word twice over the same time", [w("the", 1.5, 1.7), w("the", 1.72, 1.9)], [[1, ["repeated"]]]],
    ["a word said twice with a pause", [w("the", 1.5, 1.7), w("The", 2.0, 2.2)], []],
    ["a number the aligner could not place", [w("in", 1.5, 1.7), { ...w("1990", 1.7, 2.3), unaligned: true }], [[1, ["edges not aligned"]]]],
    // A language without an aligner is told once in the transcript's header, not for every word.
    ["no word aligned", [{ ...w("hei", 1.5, 1.7), unaligned: true }, { ...w("taas", 1.7, 2.3), unaligned: true }], []],
  ])("%s", (_name, words, expected) => {
    expect(reviewQueue(words, options()).map((item) => [item.index, item.reasons])).toEqual(expected);
  });

  it("leaves out words that were reviewed or lie in a cut, and needs no sound to judge the rest", () => {
    const words = [w("one", 0.2, 0.5, 0.2), w("two", 1.6, 1.9, 0.2), w("three", 2.0, 2.3, 0.2)];
    const queue = reviewQueue(words, options({ levels: null, reviewed: new Set([reviewKey(words[0]!)]), cutRanges: [{ id: "cut_1", start: 1.5, end: 2 }] }));
    expect(queue.map((item) => item.index)).toEqual([2]);
  });

  it("tells its views when a word is accepted", () => {
    const reviewed = new ReviewedWords();
    let told = 0;
    const stop = reviewed.subscribe(() => told++);
    const before = reviewed.snapshot();
    reviewed.add(w("hello", 0, 1));
    stop();
    reviewed.add(w("again", 1, 2));
    expect([told, before.size, reviewed.snapshot().size]).toEqual([1, 0, 2]);
  });
});
