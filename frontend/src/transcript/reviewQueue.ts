import type { TimeRange } from "../core/documentModel";
import { singleCutTest } from "../core/keepSegments";
import type { Word } from "../core/transcript";
import type { SoundLevels } from "../core/wordCut";

/** Why a word may be wrong. */
export type ReviewReason = "low confidence" | "no sound" | "implausible length" | "repeated" | "edges not aligned";

export interface ReviewItem {
  /** Global index of the word. */
  index: number;
  word: Word;
  reasons: ReviewReason[];
}

export interface ReviewOptions {
  /** Confidences below this are doubtful (the low-confidence setting). */
  threshold: number;
  /** The sound of the media, when it is known. */
  levels: SoundLevels | null;
  /** Words the user has accepted or corrected, by `reviewKey`. */
  reviewed: ReadonlySet<string>;
  cutRanges: readonly TimeRange[];
}

/** A word's identity for the review: the same text at the same times. */
export const reviewKey = (word: Word): string => `${word.start}:${word.end}:${word.word}`;

/** Under this share of the loudest sound, a stretch holds no speech. */
const QUIET_SHARE = 0.02;
const QUIET_FLOOR = 0.003;
/** A word is implausibly long beyond this much time per letter on top of a second, or implausibly short below the other. */
const LONGEST_PER_LETTER = 0.2;
const SHORTEST_PER_LETTER = 0.015;
/** The same word again this soon after itself is more likely recognised twice than said twice. */
const REPEAT_GAP = 0.1;

const letters = (word: Word) => word.word.replace(/[^\p{L}\p{N}]/gu, "").length;
const plain = (word: Word) => word.word.replace(/[^\p{L}\p{N}']/gu, "").toLowerCase();

function loudest(levels: SoundLevels): number {
  let top = 0;
  for (let i = 0; i < levels.samples.length; i++) top = Math.max(top, Math.abs(levels.samples[i]!));
  return top;
}

function peakUnder(levels: SoundLevels, word: Word): number {
  const first = Math.max(0, Math.floor(word.start * levels.sampleRate));
  const last = Math.min(levels.samples.length, Math.ceil(word.end * levels.sampleRate));
  let top = 0;
  for (let i = first; i < last; i++) top = Math.max(top, Math.abs(levels.samples[i]!));
  return top;
}

/**
 * Every word likely to be wrong, in transcript order, each with its reasons, reviewed and deleted
 * ones too: what depends on the words and the sound alone, so an edit of the cuts keeps it.
 */
export function doubtfulWords(words: readonly Word[], options: Pick<ReviewOptions, "threshold" | "levels">): ReviewItem[] {
  const quiet = options.levels ? Math.max(QUIET_FLOOR, loudest(options.levels) * QUIET_SHARE) : 0;
  // A transcript in a language without an aligner says so once in its header instead.
  const someAligned = !unalignedTranscript(words);
  const items: ReviewItem[] = [];
  words.forEach((word, index) => {
    const reasons: ReviewReason[] = [];
    if (word.confidence > 0 && word.confidence < options.threshold) reasons.push("low confidence");
    if (options.levels && word.end > word.start && peakUnder(options.levels, word) < quiet) reasons.push("no sound");
    const length = word.end - word.start;
    const count = letters(word);
    if (length > 1 + LONGEST_PER_LETTER * count || (count >= 4 && length < SHORTEST_PER_LETTER * count)) reasons.push("implausible length");
    const before = words[index - 1];
    if (before && plain(before) === plain(word) && word.start - before.end < REPEAT_GAP) reasons.push("repeated");
    if (word.unaligned && someAligned) reasons.push("edges not aligned");
    if (reasons.length) items.push({ index, word, reasons });
  });
  return items;
}

/** Whether the aligner placed none of the words: the transcript's language has no alignment model. */
export function unalignedTranscript(words: readonly Word[]): boolean {
  return words.length > 0 && words.every((word) => word.unaligned === true);
}

/** The doubtful words still open: neither reviewed nor held whole by a cut. */
export function openDoubts(items: readonly ReviewItem[], options: Pick<ReviewOptions, "reviewed" | "cutRanges">): ReviewItem[] {
  const inCut = singleCutTest(options.cutRanges);
  const reviewed = (item: ReviewItem) => options.reviewed.size > 0 && options.reviewed.has(reviewKey(item.word));
  return items.filter((item) => !reviewed(item) && !inCut(item.word));
}

/** The words likely to be wrong, in transcript order, each with its reasons; deleted and reviewed words are left out. */
export function reviewQueue(words: readonly Word[], options: ReviewOptions): ReviewItem[] {
  return openDoubts(doubtfulWords(words, options), options);
}

/** The words accepted or corrected in review while the editor runs; a change notifies the views. */
export class ReviewedWords {
  private keys = new Set<string>();
  private listeners = new Set<() => void>();

  add(word: Word): void {
    this.keys = new Set(this.keys).add(reviewKey(word));
    this.listeners.forEach((listener) => listener());
  }

  readonly snapshot = (): ReadonlySet<string> => this.keys;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };
}

export const reviewedWords = new ReviewedWords();
