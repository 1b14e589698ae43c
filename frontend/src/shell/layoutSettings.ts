export const SPLIT_RATIO_KEY = "quillcut:splitRatio";
export const SIDEBAR_WIDTH_KEY = "quillcut:sidebarWidth";
export const DEFAULT_SPLIT_RATIO = 0.5;
export const DEFAULT_SIDEBAR_WIDTH = 320;
export const TIMELINE_HEIGHT_KEY = "quillcut:timelineHeight";
export const SPLIT_LIMITS = [0.15, 0.85] as const;
export const SIDEBAR_LIMITS = [180, 600] as const;
export const DEFAULT_TIMELINE_HEIGHT = 240;
/** The timeline's least height shows its header, the overview and a detail strip to work in. */
export const MIN_TIMELINE_HEIGHT = 150;
/** What the media and transcript keep above the timeline however far it is dragged up. */
export const UPPER_AREA_ROOM = 240;

/** A stored layout number; missing, zero or non-numeric values give the default, unclamped otherwise. */
export function readStoredNumber(storage: Pick<Storage, "getItem">, key: string, fallback: number): number {
  const value = Number.parseFloat(storage.getItem(key) ?? "");
  return Number.isFinite(value) && value !== 0 ? value : fallback;
}

export const clampTo = (value: number, [low, high]: readonly [number, number]) => Math.min(high, Math.max(low, value));

/** The value typed into the gain field for new gain zones: −24..24 dB, non-numbers give 0. */
export function parseGainDb(text: string): number {
  const value = Number.parseFloat(text);
  return Number.isFinite(value) ? clampTo(value, [-24, 24]) : 0;
}

/** The value typed into the speed field for new speed zones: 0.25..4, non-numbers give 1. */
export function parseSpeedFactor(text: string): number {
  const value = Number.parseFloat(text);
  return Number.isFinite(value) ? clampTo(value, [0.25, 4]) : 1;
}
