import type { KeepSegment, TimeRange } from "./documentModel";
import { mergeCutRanges } from "./adjustedTimeline";
import type { Word } from "./transcript";
import { lowerBound, upperBound } from "./sortedSearch";

type Span = Pick<TimeRange, "start" | "end">;

/** Marks an empty slot of the tree: larger than any cut's list index. */
const NONE = 2 ** 31 - 1;

function orderByStart(spans: readonly Span[]): number[] {
  const order = spans.map((_, i) => i);
  const sorted = spans.every((span, i) => i === 0 || spans[i - 1].start <= span.start);
  return sorted ? order : order.sort((a, b) => spans[a].start - spans[b].start);
}

/**
 * For every word, the list index of the first cut range that holds it whole
 * (word start ≥ cut start and word end ≤ cut end), or −1.
 *
 * Testing every word against every cut costs cuts × words, far too much for long
 * transcripts. Instead the words are swept by start while the cuts that begin at or
 * before the word are entered into a Fenwick tree over cut ends, which answers "the
 * lowest list index among cuts ending at or after the word's end" in logarithmic time.
 */
export function firstContainingCut(words: readonly Word[], cuts: readonly Span[]): Int32Array {
  const first = new Int32Array(words.length).fill(-1);
  const usable = cuts.map((_, i) => i).filter((i) => !Number.isNaN(cuts[i].start) && !Number.isNaN(cuts[i].end));
  if (usable.length === 0) return first;

  const ends = Float64Array.from(new Set(usable.map((i) => cuts[i].end))).sort();
  const size = ends.length;
  // Slot 1..size of the tree holds ends in descending order, so "end ≥ x" is a prefix.
  const tree = new Int32Array(size + 1).fill(NONE);
  const insert = (end: number, cutIndex: number) => {
    for (let slot = size - lowerBound(ends, end); slot <= size; slot += slot & -slot) {
      if (cutIndex < tree[slot]) tree[slot] = cutIndex;
    }
  };
  const lowestEndingAtOrAfter = (end: number): number => {
    let lowest = NONE;
    for (let slot = size - lowerBound(ends, end); slot > 0; slot -= slot & -slot) {
      if (tree[slot] < lowest) lowest = tree[slot];
    }
    return lowest;
  };

  const cutOrder = orderByStart(usable.map((i) => cuts[i])).map((k) => usable[k]);
  let next = 0;
  for (const w of orderByStart(words)) {
    const word = words[w];
    if (Number.isNaN(word.start) || Number.isNaN(word.end)) continue;
    while (next < cutOrder.length && cuts[cutOrder[next]].start <= word.start) {
      insert(cuts[cutOrder[next]].end, cutOrder[next]);
      next++;
    }
    const lowest = lowestEndingAtOrAfter(word.end);
    if (lowest !== NONE) first[w] = lowest;
  }
  return first;
}

/**
 * A test of whether some one cut holds a span whole (span start ≥ cut start, span end ≤ cut end),
 * in logarithmic time. The cuts that start at or before the span's start hold it exactly when the
 * furthest end among them reaches its end, so the cuts are sorted by start once with the furthest
 * end so far beside them.
 */
export function singleCutTest(cuts: readonly Span[]): (span: Span) => boolean {
  const sorted = cuts.filter((cut) => !Number.isNaN(cut.start) && !Number.isNaN(cut.end)).sort((a, b) => a.start - b.start);
  const starts = Float64Array.from(sorted, (cut) => cut.start);
  const furthest = new Float64Array(sorted.length);
  sorted.forEach((cut, i) => (furthest[i] = i > 0 ? Math.max(cut.end, furthest[i - 1]) : cut.end));
  return (span) => {
    const before = upperBound(starts, span.start);
    return before > 0 && furthest[before - 1] >= span.end;
  };
}

/**
 * The deleted words, each once, ordered by the first cut range that holds them (in list
 * order) and then by index: the order a cut-by-cut scan of the words would give.
 */
export function deletedWordIndices(words: readonly Word[], cuts: readonly Span[]): number[] {
  const first = firstContainingCut(words, cuts);
  const offsets = new Int32Array(cuts.length + 1);
  for (const cut of first) if (cut >= 0) offsets[cut + 1]++;
  for (let c = 0; c < cuts.length; c++) offsets[c + 1] += offsets[c];
  const result = new Array<number>(offsets[cuts.length]);
  for (let w = 0; w < first.length; w++) if (first[w] >= 0) result[offsets[first[w]]++] = w;
  return result;
}

/**
 * What the edit keeps: the media from 0 to its duration less the union of the cut ranges.
 * Playback, the adjusted timeline, the export, captions and chapters all take their times
 * from this one rule, so what plays is what is written.
 */
export function keptSpans(cuts: readonly Span[], duration: number): KeepSegment[] {
  if (!(duration > 0)) return [];
  const kept: KeepSegment[] = [];
  let position = 0;
  for (const cut of mergeCutRanges(cuts, duration)) {
    if (cut.start > position) kept.push({ start: position, end: cut.start });
    position = cut.end;
  }
  if (position < duration) kept.push({ start: position, end: duration });
  return kept;
}

/** The words the cuts take whole, together or alone, in index order: what no export shows. */
export function deletedWordsOf(state: { words: readonly Word[]; cutRanges: readonly Span[]; duration: number }): number[] {
  return deletedWordIndices(state.words, mergeCutRanges(state.cutRanges, state.duration > 0 ? state.duration : Infinity));
}

export type CutCover = "whole" | "part" | "none";

/**
 * How much of a word the cuts take: all of it (together, even when no single cut holds it),
 * part of it (its kept part still plays and exports), or none.
 */
export function cutCover(word: Span, cuts: readonly Span[]): CutCover {
  const overlapping = cuts.filter((cut) => cut.start < word.end && cut.end > word.start);
  if (overlapping.length === 0) return "none";
  let covered = word.start;
  for (const cut of [...overlapping].sort((a, b) => a.start - b.start)) {
    if (cut.start > covered) return "part";
    covered = Math.max(covered, cut.end);
  }
  return covered >= word.end ? "whole" : "part";
}

/**
 * The global index of the word at time t (ends inclusive); in a gap the next word,
 * before the first word 0, after the last the last; −1 without words.
 */
export function getWordAtTime(words: readonly Word[], t: number): number {
  let lo = 0;
  let hi = words.length - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >>> 1;
    if (words[mid].end < t) lo = mid + 1;
    else if (words[mid].start > t) hi = mid - 1;
    else return mid;
  }
  return lo < words.length ? lo : words.length - 1;
}
