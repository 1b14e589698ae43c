import { clamp } from "./zones";
import type { SettingsStorage } from "./zonePreviewPadding";

export const TIGHTEN_PAUSES_KEY = "quillcut:tightenPauses";
export const TIGHTEN_PAUSES_MS_KEY = "quillcut:tightenPausesMs";
export const DEFAULT_TIGHTEN_PAUSES_MS = 300;

export interface PauseTightening {
  enabled: boolean;
  /** The longest pause, in milliseconds, left where words were deleted. */
  ms: number;
}

export const clampPauseMs = (ms: number): number => clamp(Math.round(ms), 0, 5000);

export function readPauseTightening(storage: Pick<SettingsStorage, "getItem">): PauseTightening {
  const text = storage.getItem(TIGHTEN_PAUSES_MS_KEY);
  const ms = Number(text);
  return {
    enabled: storage.getItem(TIGHTEN_PAUSES_KEY) === "true",
    ms: text !== null && text.trim() !== "" && Number.isFinite(ms) ? clampPauseMs(ms) : DEFAULT_TIGHTEN_PAUSES_MS,
  };
}

export function writePauseTightening(storage: SettingsStorage, setting: PauseTightening): void {
  storage.setItem(TIGHTEN_PAUSES_KEY, String(setting.enabled));
  storage.setItem(TIGHTEN_PAUSES_MS_KEY, String(clampPauseMs(setting.ms)));
}

/** The pause limit a word deletion applies, in seconds, or null when tightening is off. */
export function tightenSeconds(storage: Pick<SettingsStorage, "getItem">): number | null {
  const setting = readPauseTightening(storage);
  return setting.enabled ? setting.ms / 1000 : null;
}
