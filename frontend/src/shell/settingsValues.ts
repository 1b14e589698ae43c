import { CONFIDENCE_THRESHOLD_KEY } from "../transcript/wordStates";

const KB = 1024;
const MB = KB * 1024;
const GB = MB * 1024;

/** A model file's size as the inventory shows it: bytes, then KB, MB and GB with one decimal. */
export function byteSizeText(bytes: number): string {
  if (bytes < KB) return `${bytes} B`;
  if (bytes < MB) return `${(bytes / KB).toFixed(1)} KB`;
  if (bytes < GB) return `${(bytes / MB).toFixed(1)} MB`;
  return `${(bytes / GB).toFixed(1)} GB`;
}

/** A typed number, or 0 when the text is not one. */
export function typedNumber(text: string): number {
  const value = Number.parseFloat(text);
  return Number.isFinite(value) ? value : 0;
}

export const clampThreshold = (value: number) => Math.min(1, Math.max(0, value));

export function writeConfidenceThreshold(storage: Pick<Storage, "setItem">, value: number): void {
  storage.setItem(CONFIDENCE_THRESHOLD_KEY, String(value));
}
