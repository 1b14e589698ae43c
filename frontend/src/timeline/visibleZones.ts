import { lowerBound } from "../core/sortedSearch";
import { ZONE_KINDS, type ZoneKind } from "../core/zoneKinds";

/**
 * Zones ordered for finding those in a stretch of time without visiting the rest, so a
 * zoomed-in draw costs what it shows, not what the whole media holds.
 */
export interface ZoneIndex<Z extends { start: number; end: number }> {
  /** The zones by start. */
  byStart: readonly Z[];
  /** reach[i]: the latest end among byStart[0..i], which never decreases. */
  reach: Float64Array;
}

export function indexZones<Z extends { start: number; end: number }>(zones: readonly Z[]): ZoneIndex<Z> {
  const byStart = [...zones].sort((a, b) => a.start - b.start);
  const reach = new Float64Array(byStart.length);
  let latest = -Infinity;
  byStart.forEach((zone, i) => {
    latest = Math.max(latest, zone.end);
    reach[i] = latest;
  });
  return { byStart, reach };
}

/** The zones that reach into from..to, by start. */
export function zonesWithin<Z extends { start: number; end: number }>(index: ZoneIndex<Z>, from: number, to: number): Z[] {
  const { byStart, reach } = index;
  // Before the first zone whose reach gets to `from`, every zone ends before it.
  const lo = lowerBound(reach, from);
  const found: Z[] = [];
  for (let i = lo; i < byStart.length && byStart[i].start <= to; i++) if (byStart[i].end >= from) found.push(byStart[i]);
  return found;
}

/** An index for each kind's zones. */
export function indexByKind<Z extends { start: number; end: number }>(zones: Record<ZoneKind, readonly Z[]>): Record<ZoneKind, ZoneIndex<Z>> {
  return byKind((kind) => indexZones(zones[kind]));
}

/** Each kind's zones that reach into from..to. */
export function withinByKind<Z extends { start: number; end: number }>(
  indexes: Record<ZoneKind, ZoneIndex<Z>>,
  from: number,
  to: number,
): Record<ZoneKind, Z[]> {
  return byKind((kind) => zonesWithin(indexes[kind], from, to));
}

function byKind<T>(make: (kind: ZoneKind) => T): Record<ZoneKind, T> {
  return Object.fromEntries(ZONE_KINDS.map((kind) => [kind, make(kind)])) as Record<ZoneKind, T>;
}
