/** The shortest zone the editor keeps, in seconds. */
export const MIN_ZONE_SECONDS = 0.01;
// Times like 2.01 − 2.0 come out a hair under 0.01 in binary floating point.
const LENGTH_TOLERANCE = 1e-9;

export function isAtLeastMinimumLength(start: number, end: number): boolean {
  return end - start >= MIN_ZONE_SECONDS - LENGTH_TOLERANCE;
}

/** A zone span the editor accepts: finite, from 0 on, long enough, and ending by `limit`. */
export function isValidZoneSpan(start: number, end: number, limit: number): boolean {
  return Number.isFinite(start) && Number.isFinite(end) && start >= 0 && isAtLeastMinimumLength(start, end) && end <= limit;
}

export function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

/**
 * Replaces the entry with that id by `change(entry)`. An unknown id gives back the same
 * list, so the update leaves the document as it was and makes no undo step.
 */
export function updateById<T extends { id: string }>(list: T[], id: string, change: (entry: T) => T): T[] {
  const index = list.findIndex((entry) => entry.id === id);
  if (index < 0) return list;
  const next = list.slice();
  next[index] = change(list[index]);
  return next;
}

/** The list without the matching entries; the same list when none matches. */
export function without<T>(list: T[], matches: (entry: T) => boolean): T[] {
  return list.some(matches) ? list.filter((entry) => !matches(entry)) : list;
}

export function removeById<T extends { id: string }>(list: T[], id: string): T[] {
  return without(list, (entry) => entry.id === id);
}
