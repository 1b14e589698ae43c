import { displayToSourceTime, sourceToDisplayTime, type AdjustedTimeline } from "../core/adjustedTimeline";

/** How the strips place source time: as the source runs, or as the output plays it. */
export interface TimelineMapping {
  /** Display seconds from the start to the end. */
  total: number;
  toDisplay(t: number): number;
  toSource(d: number): number;
}

export function timelineMapping(timeline: AdjustedTimeline, sourceTotal: number): TimelineMapping {
  const total = timeline.displayDuration;
  return {
    total,
    toDisplay: (t) => sourceToDisplayTime(t, timeline.segments, sourceTotal),
    toSource: (d) => displayToSourceTime(d, timeline.segments, total, sourceTotal),
  };
}
