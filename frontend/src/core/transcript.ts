import type { Segment, Word } from "../platform/transcriptionResult";

export type { Segment, TranscriptionResult, Word } from "../platform/transcriptionResult";

/** A segment as the store holds it: it knows the global index of its first word. */
export interface IndexedSegment extends Segment {
  globalStartIndex: number;
}

export function joinWords(words: readonly Word[]): string {
  return words.map((w) => w.word).join(" ");
}

/** Copies the segments with a fresh `globalStartIndex`; a stored value is never trusted. */
export function indexSegments(segments: readonly Segment[]): IndexedSegment[] {
  let total = 0;
  return segments.map((segment) => {
    const indexed = { ...segment, globalStartIndex: total };
    total += segment.words.length;
    return indexed;
  });
}

/** Drops the derived `globalStartIndex`, as project files and snapshots carry segments. */
export function unindexSegment(segment: Segment | IndexedSegment): Segment {
  if (!("globalStartIndex" in segment)) return segment;
  const { globalStartIndex: _derived, ...rest } = segment;
  return rest;
}

/**
 * Rebuilds segments from a word list alone: a new segment starts wherever the speaker
 * label changes (two missing labels count as equal), numbered by position.
 */
export function segmentsBySpeaker(words: readonly Word[]): IndexedSegment[] {
  const segments: IndexedSegment[] = [];
  let runStart = 0;
  for (let i = 1; i <= words.length; i++) {
    if (i < words.length && (words[i].speaker ?? null) === (words[i - 1].speaker ?? null)) continue;
    const run = words.slice(runStart, i);
    const segment: IndexedSegment = {
      id: segments.length,
      start: run[0].start,
      end: run[run.length - 1].end,
      text: joinWords(run),
      words: run,
      globalStartIndex: runStart,
    };
    if (run[0].speaker != null) segment.speaker = run[0].speaker;
    segments.push(segment);
    runStart = i;
  }
  return segments;
}

/** Runs of consecutive word indices, each as its first and last, in order; repeats count once. */
export function wordRuns(indices: readonly number[]): { first: number; last: number }[] {
  const sorted = [...new Set(indices)].sort((a, b) => a - b);
  const runs: { first: number; last: number }[] = [];
  for (const index of sorted) {
    const run = runs[runs.length - 1];
    if (run && run.last + 1 === index) run.last = index;
    else runs.push({ first: index, last: index });
  }
  return runs;
}
