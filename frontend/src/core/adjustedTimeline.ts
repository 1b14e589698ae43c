import type { TimeRange } from "./documentModel";
import { clamp } from "./zones";

// Guards the linear maps against a zero-length segment.
const MIN_SPAN = 0.000001;

export interface Span {
  start: number;
  end: number;
}

export interface TimelineSegment {
  kind: "keep" | "cut";
  sourceStart: number;
  sourceEnd: number;
  displayStart: number;
  displayEnd: number;
}

export interface AdjustedTimeline {
  segments: TimelineSegment[];
  displayDuration: number;
}

/** Cut ranges clamped to 0..total, empty ones dropped, sorted and merged where they overlap or touch. */
export function mergeCutRanges(cuts: readonly Pick<TimeRange, "start" | "end">[], total: number): Span[] {
  const clamped = cuts
    .map((cut) => ({ start: clamp(cut.start, 0, total), end: clamp(cut.end, 0, total) }))
    .filter((span) => span.end > span.start);
  return mergeSpans(clamped, 0);
}

/** The spans sorted and merged where they overlap or lie at most `gap` apart; the spans given are not changed. */
export function mergeSpans(spans: readonly Span[], gap: number): Span[] {
  const merged: Span[] = [];
  for (const span of [...spans].sort((a, b) => a.start - b.start)) {
    const last = merged[merged.length - 1];
    if (last && span.start <= last.end + gap) last.end = Math.max(last.end, span.end);
    else merged.push({ start: span.start, end: span.end });
  }
  return merged;
}

/** Index of the first segment whose `end` (by the accessor) is ≥ value, else the last. */
function firstEndingAtOrAfter(segments: readonly TimelineSegment[], value: number, end: (s: TimelineSegment) => number): number {
  let lo = 0;
  let hi = segments.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (end(segments[mid]) >= value) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

export function sourceToDisplayTime(t: number, segments: readonly TimelineSegment[], totalSource: number): number {
  const time = clamp(t, 0, totalSource);
  if (segments.length === 0) return time;
  const s = segments[firstEndingAtOrAfter(segments, time, (seg) => seg.sourceEnd)];
  const displayLength = s.displayEnd - s.displayStart;
  return s.displayStart + ((time - s.sourceStart) / Math.max(s.sourceEnd - s.sourceStart, MIN_SPAN)) * displayLength;
}

export function displayToSourceTime(
  x: number,
  segments: readonly TimelineSegment[],
  totalDisplay: number,
  totalSource: number,
): number {
  if (segments.length === 0) return clamp(x, 0, totalSource);
  const position = clamp(x, 0, totalDisplay);
  const s = segments[firstEndingAtOrAfter(segments, position, (seg) => seg.displayEnd)];
  const sourceLength = s.sourceEnd - s.sourceStart;
  return s.sourceStart + ((position - s.displayStart) / Math.max(s.displayEnd - s.displayStart, MIN_SPAN)) * sourceLength;
}
