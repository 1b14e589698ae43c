import { clamp } from "./zones";

export const ZONE_PREVIEW_PADDING_KEY = "quillcut-zone-preview-padding-seconds";
const DEFAULT_PADDING_SECONDS = 1;

export type SettingsStorage = Pick<Storage, "getItem" | "setItem">;

export const clampPadding = (seconds: number): number => clamp(seconds, 0, 10);

/** The stored padding: absent, empty or unreadable text gives 1 s; a number is clamped to 0..10. */
export function readZonePreviewPadding(storage: SettingsStorage): number {
  const text = storage.getItem(ZONE_PREVIEW_PADDING_KEY);
  if (text === null || text.trim() === "") return DEFAULT_PADDING_SECONDS;
  const seconds = Number(text);
  return Number.isFinite(seconds) ? clampPadding(seconds) : DEFAULT_PADDING_SECONDS;
}

export function writeZonePreviewPadding(storage: SettingsStorage, seconds: number): void {
  storage.setItem(ZONE_PREVIEW_PADDING_KEY, String(seconds));
}
