import { DEFAULT_MARKER_COLOR, DEFAULT_MARKER_LABEL, type Chapter, type TimelineMarker } from "./documentModel";
import { chaptersOf, sortedByTime } from "./markers";
import type { StoreContext } from "./storeContext";
import { removeById, updateById } from "./zones";

export type MarkerChanges = Partial<Omit<TimelineMarker, "id">>;

/** Timeline markers and the chapters they make; adding or changing one keeps them in time order. */
export function markerOperations(ctx: StoreContext) {
  return {
    addTimelineMarker(time: number, label?: string, color?: string): void {
      const { duration, timelineMarkers } = ctx.get();
      if (!Number.isFinite(time) || time < 0 || time > duration) return;
      const marker: TimelineMarker = {
        id: ctx.ids.zoneId("marker"),
        time,
        label: label || DEFAULT_MARKER_LABEL,
        color: color || DEFAULT_MARKER_COLOR,
      };
      ctx.update({ timelineMarkers: sortedByTime([...timelineMarkers, marker]) });
    },

    updateTimelineMarker(id: string, changes: MarkerChanges): void {
      const markers = ctx.get().timelineMarkers;
      const changed = updateById(markers, id, (marker) => ({ ...marker, ...changes, id: marker.id }));
      ctx.update({ timelineMarkers: changed === markers ? markers : sortedByTime(changed) });
    },

    removeTimelineMarker(id: string): void {
      ctx.update({ timelineMarkers: removeById(ctx.get().timelineMarkers, id) });
    },

    getChapters: (): Chapter[] => chaptersOf(ctx.get().timelineMarkers),
  };
}
