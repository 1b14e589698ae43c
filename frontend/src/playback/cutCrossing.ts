import type { Span } from "../core/adjustedTimeline";

export interface TimeRange {
  start: number;
  end: number;
}

export interface SpeedRange extends TimeRange {
  speed: number;
}

/** Where the spare element stands: the position it was sent to, and whether it shows that frame yet. */
export interface Standby {
  at: number | null;
  ready: boolean;
}

/** What the engine does at one look at the shown element. */
export type CrossingStep =
  | { kind: "stay" }
  /** Show the spare element, already waiting at `to`, in place of the shown one. */
  | { kind: "swap"; to: number }
  /** Move the shown element itself to `to`, holding its last frame until the new one arrives. */
  | { kind: "seek"; to: number }
  /** Send the spare element ahead to `at`, the end of the next cut. */
  | { kind: "prepare"; at: number };

export const inside = (t: number, range: TimeRange) => range.start <= t && t < range.end;

/** Where playback goes from t: the end of the merged cut holding it, or t itself. */
export function keptPosition(t: number, merged: readonly Span[]): number {
  return merged.find((cut) => inside(t, cut))?.end ?? t;
}

/**
 * The one decision of a check, over the merged cuts of media `total` seconds long: leave a cut
 * at once (on the spare element when it already waits at the cut's end), else keep the spare
 * element waiting at the end of the next cut. A cut that runs to the end of the media ends
 * playback, so nothing waits there. `lead` is how far ahead a cut counts as reached: playing,
 * the next check comes a frame later, so a cut starting within half a frame is left now rather
 * than half a frame too late.
 */
export function crossingStep(p: number, merged: readonly Span[], total: number, standby: Standby, lead = 0): CrossingStep {
  const cut = merged.find((range) => range.start <= p + lead && p < range.end);
  if (cut) return moveTo(cut.end, total, standby);
  const next = merged.find((range) => range.start > p);
  if (next && next.end < total && standby.at !== next.end) return { kind: "prepare", at: next.end };
  return { kind: "stay" };
}

/** A move of the playhead to `to`: on the spare element when it already waits there, else on the shown one. */
export function moveTo(to: number, total: number, standby: Standby): CrossingStep {
  return standby.at === to && standby.ready && to < total ? { kind: "swap", to } : { kind: "seek", to };
}

/**
 * The first moment after `p` at which playback changes course: a merged cut begins, or a range of
 * `zones` (mute, speed) begins or ends; Infinity when none comes.
 */
export function nextTurn(p: number, merged: readonly Span[], zones: readonly (readonly TimeRange[])[]): number {
  let next = merged.find((cut) => cut.start > p)?.start ?? Infinity;
  for (const list of zones) {
    for (const { start, end } of list) {
      if (start > p && start < next) next = start;
      if (end > p && end < next) next = end;
    }
  }
  return next;
}
