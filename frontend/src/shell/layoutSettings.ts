import { zoneKind, type ValuedZoneKind } from "../core/zoneKinds";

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

/** The value typed into the toolbar's field for new zones of a kind: within its inputs' range, non-numbers give `fallback`. */
function parseModeValue(kind: ValuedZoneKind, text: string, fallback: number): number {
  const value = Number.parseFloat(text);
  const { min, max } = zoneKind(kind).value;
  return Number.isFinite(value) ? clampTo(value, [min, max]) : fallback;
}

/** −24..24 dB, non-numbers give 0. */
export const parseGainDb = (text: string): number => parseModeValue("gain", text, 0);
/** 0.25..4, non-numbers give 1. */
export const parseSpeedFactor = (text: string): number => parseModeValue("speed", text, 1);
