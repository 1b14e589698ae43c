import type { Word } from "./transcript";

/** The decoded sound, as far as the word cut needs it: levels at a fixed rate. */
export interface SoundLevels {
  samples: ArrayLike<number>;
  sampleRate: number;
}

export interface WordCutOptions {
  /** With a length, the pause left where words were deleted is at most this many seconds. */
  tightenPausesSeconds: number | null;
  /** The sound, for placing joints where they are quietest; null leaves them at the word edges. */
  levels: SoundLevels | null;
}

/** How far a joint may move from a word edge to find a quieter point. */
export const JOINT_SEARCH_SECONDS = 0.04;
/** How far into the kept neighbour a joint between two touching words may move from their shared boundary to a quieter point. */
export const BOUNDARY_SEARCH_SECONDS = 0.01;
/** Words this close or closer touch: no pause lies between them. */
const TOUCHING_SECONDS = 0.001;

/**
 * The quietest moment between `from` and `to` (in seconds, either order), nearest to `from`
 * among equally quiet ones; `from` itself when the levels hold nothing there.
 */
export function quietestPoint(levels: SoundLevels, from: number, to: number): number {
  const { samples, sampleRate } = levels;
  const step = from <= to ? 1 : -1;
  const first = Math.round(from * sampleRate);
  const last = Math.round(to * sampleRate);
  let best = from;
  let bestLevel = Infinity;
  for (let i = first; step > 0 ? i <= last : i >= last; i += step) {
    if (i < 0 || i >= samples.length) continue;
    const level = Math.abs(samples[i]);
    if (level < bestLevel) {
      bestLevel = level;
      best = i / sampleRate;
    }
  }
  // The sample grid may step past the window's ends: the joint stays inside it.
  return Math.min(Math.max(best, Math.min(from, to)), Math.max(from, to));
}

/**
 * The source range that deleting words first..last removes: exactly the words' span, so the
 * pauses around them stay as they play. Each edge moves to the quietest point within a few
 * milliseconds outside the words, never into a neighbouring word, so the joint neither clicks
 * nor clips; an edge that a neighbour touches (no pause between them) stays at their shared
 * boundary, moved to the quietest point up to 10 ms into the neighbour (never into the deleted
 * words, which the cut must hold whole to delete them). Playback and the export both take the cut
 * from here, so what plays is what is exported. With tightening, the pause the deletion joins is
 * shortened to the given length, split evenly between the two sides where both have enough.
 */
export function wordCutRange(words: readonly Word[], first: number, last: number, options: WordCutOptions): { start: number; end: number } {
  const begin = words[first].start;
  const finish = words[last].end;
  const before = first > 0 ? words[first - 1].end : 0;
  const after = last + 1 < words.length ? words[last + 1].start : Infinity;
  let start = begin;
  let end = finish;
  const limit = options.tightenPausesSeconds;
  if (limit !== null && Number.isFinite(after) && first > 0) {
    const pauseBefore = Math.max(0, begin - before);
    const pauseAfter = Math.max(0, after - finish);
    if (pauseBefore + pauseAfter > limit) {
      const keepBefore = Math.min(pauseBefore, Math.max(limit / 2, limit - pauseAfter));
      const keepAfter = Math.min(pauseAfter, limit - keepBefore);
      start = Math.min(begin, before + keepBefore);
      end = Math.max(finish, after - keepAfter);
    }
  }
  const levels = options.levels;
  if (levels) {
    const touchingBefore = first > 0 && begin - before <= TOUCHING_SECONDS;
    const touchingAfter = after - finish <= TOUCHING_SECONDS;
    const earliest = touchingBefore ? begin - BOUNDARY_SEARCH_SECONDS : Math.max(before, begin - JOINT_SEARCH_SECONDS);
    const latest = touchingAfter ? finish + BOUNDARY_SEARCH_SECONDS : Math.min(after, finish + JOINT_SEARCH_SECONDS);
    if (start === begin) start = quietestPoint(levels, begin, earliest);
    if (end === finish) end = quietestPoint(levels, finish, latest);
  }
  return { start, end };
}
