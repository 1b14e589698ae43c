import type { TimeRange } from "../core/documentModel";
import type { CutCover } from "../core/keepSegments";
import type { Word } from "../core/transcript";
import { ZONE_KINDS, zonesOf, type ZoneKind, type ZoneLists } from "../core/zoneKinds";

/** A word lies in a zone when it lies wholly inside it. */
export const wordInZone = (word: Word, zone: TimeRange) => word.start >= zone.start && word.end <= zone.end;

/** For each kind, the first zone in list order that holds the word. */
export function zonesOfWord(word: Word, zones: ZoneLists): Partial<Record<ZoneKind, TimeRange>> {
  const found: Partial<Record<ZoneKind, TimeRange>> = {};
  for (const kind of ZONE_KINDS) {
    const zone = zonesOf(zones, kind).find((z) => wordInZone(word, z));
    if (zone) found[kind] = zone;
  }
  return found;
}

export type WordLook =
  | "cut-drag"
  | "cut"
  | "cut-partial"
  | "speed-drag"
  | "speed"
  | "selected"
  | "hovered"
  | "current-match"
  | "current"
  | "match"
  | "mute-drag"
  | "mute"
  | "gain-drag"
  | "gain";

export interface WordFacts {
  zones: Partial<Record<ZoneKind, TimeRange>>;
  /** How much of the word the cuts take together. */
  cut: CutCover;
  /** The mode of a zone drag whose range holds the word. */
  dragMode: ZoneKind | null;
  selected: boolean;
  hovered: boolean;
  currentMatch: boolean;
  current: boolean;
  match: boolean;
}

/** The one tint a word shows: the first that applies, in the order that lets cuts and speed hide the rest. */
export function wordLook(facts: WordFacts): WordLook | null {
  const order: [boolean, WordLook][] = [
    [facts.dragMode === "cut", "cut-drag"],
    [!!facts.zones.cut || facts.cut === "whole", "cut"],
    [facts.dragMode === "speed", "speed-drag"],
    [!!facts.zones.speed, "speed"],
    [facts.selected, "selected"],
    [facts.hovered, "hovered"],
    [facts.currentMatch, "current-match"],
    [facts.current, "current"],
    [facts.match, "match"],
    [facts.cut === "part", "cut-partial"],
    [facts.dragMode === "mute", "mute-drag"],
    [!!facts.zones.mute, "mute"],
    [facts.dragMode === "gain", "gain-drag"],
    [!!facts.zones.gain, "gain"],
  ];
  return order.find(([applies]) => applies)?.[1] ?? null;
}

export const CONFIDENCE_THRESHOLD_KEY = "quillcut:confidenceThreshold";
export const DEFAULT_CONFIDENCE_THRESHOLD = 0.6;

export function readConfidenceThreshold(storage: Pick<Storage, "getItem">): number {
  const value = Number.parseFloat(storage.getItem(CONFIDENCE_THRESHOLD_KEY) ?? "");
  return Number.isFinite(value) ? value : DEFAULT_CONFIDENCE_THRESHOLD;
}

/** Flagged for a second look: a known confidence under the threshold, outside every zone, not yet reviewed. */
export function isLowConfidence(word: Word, threshold: number, inAnyZone: boolean): boolean {
  return !inAnyZone && !word.reviewed && word.confidence > 0 && word.confidence < threshold;
}

export function wordTooltip(word: Word, lowConfidence: boolean): string {
  const confidence = word.confidence > 0 ? `${Math.round(word.confidence * 100)}%` : "N/A";
  return `${word.start.toFixed(2)}s — confidence: ${confidence}${lowConfidence ? " ⚠️ Low confidence" : ""} — Ctrl+click to seek, double-click to edit`;
}

/** A `speaker:Name` filter in a search, `speaker:"Two Names"` for a name with a space. */
const SPEAKER_FILTER = /(?:^|\s)speaker:(?:"([^"]*)"?|(\S*))/i;

/** A search's speaker filter, lower-cased (null without one), and the text left to find. */
function parseSearch(query: string): { speaker: string | null; text: string } {
  const found = SPEAKER_FILTER.exec(query);
  if (!found) return { speaker: null, text: query.trim().toLowerCase() };
  const rest = query.slice(0, found.index) + " " + query.slice(found.index + found[0].length);
  return { speaker: (found[1] ?? found[2] ?? "").trim().toLowerCase(), text: rest.trim().toLowerCase() };
}

/**
 * Global indices, ascending, of the words containing the trimmed, lower-cased query. A speaker
 * filter ("speaker:Diane", any case) keeps that speaker's words only: alone, it finds all of them.
 */
export function searchMatches(words: readonly Word[], query: string): number[] {
  const { speaker, text } = parseSearch(query);
  if (!text && !speaker) return [];
  const matches: number[] = [];
  words.forEach((word, index) => {
    if (speaker !== null && word.speaker?.toLowerCase() !== speaker) return;
    if (word.word.toLowerCase().includes(text)) matches.push(index);
  });
  return matches;
}

/** Every index from a to b inclusive, ascending, whichever is larger. */
export function indexRange(a: number, b: number): number[] {
  const low = Math.min(a, b);
  return Array.from({ length: Math.abs(b - a) + 1 }, (_, i) => low + i);
}
