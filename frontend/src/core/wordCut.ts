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
/** How far either way a joint between two touching words may move from their shared boundary to a quieter point. */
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

function levelAt(levels: SoundLevels, t: number): number {
  const i = Math.round(t * levels.sampleRate);
  return i >= 0 && i < levels.samples.length ? Math.abs(levels.samples[i]) : Infinity;
}

/** The quietest moment within `reach` seconds either side of `at`, the nearer one of equally quiet ones. */
function quietestAround(levels: SoundLevels, at: number, reach: number): number {
  const earlier = quietestPoint(levels, at, at - reach);
  const later = quietestPoint(levels, at, at + reach);
  const [a, b] = [levelAt(levels, earlier), levelAt(levels, later)];
  if (a !== b) return a < b ? earlier : later;
  return at - earlier <= later - at ? earlier : later;
}

/**
 * The source range that deleting words first..last removes: exactly the words' span, so the
 * pauses around them stay as they play. Each edge moves to the quietest point within a few
 * milliseconds outside the words, never into a neighbouring word, so the joint neither clicks
 * nor clips; an edge that a neighbour touches (no pause between them) stays at their shared
 * boundary, moved to the quietest point within 10 ms either side of it. Playback and the export
 * both take the cut from here, so what plays is what is exported. With tightening, the pause the deletion joins is shortened to the given length,
 * split evenly between the two sides where both have enough.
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
    if (start === begin) {
      start = begin - before <= TOUCHING_SECONDS && first > 0
        ? quietestAround(levels, begin, BOUNDARY_SEARCH_SECONDS)
        : quietestPoint(levels, begin, Math.max(before, begin - JOINT_SEARCH_SECONDS));
    }
    if (end === finish) {
      end = after - finish <= TOUCHING_SECONDS
        ? quietestAround(levels, finish, BOUNDARY_SEARCH_SECONDS)
        : quietestPoint(levels, finish, Math.min(after, finish + JOINT_SEARCH_SECONDS));
    }
  }
  return { start, end };
}
