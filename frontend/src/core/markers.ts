import type { Chapter, TimelineMarker } from "./documentModel";

/** Orders markers by time; the sort is stable, so markers at one time keep their order. */
export function sortedByTime(markers: readonly TimelineMarker[]): TimelineMarker[] {
  return [...markers].sort((a, b) => a.time - b.time);
}

export function chaptersOf(markers: readonly TimelineMarker[]): Chapter[] {
  return markers.map((marker) => ({ markerId: marker.id, label: marker.label, startTime: marker.time }));
}
