import type { StoreContext } from "./storeContext";
import { clampPadding, writeZonePreviewPadding } from "./zonePreviewPadding";

const isTimeOrNull = (seconds: number | null) => seconds === null || Number.isFinite(seconds);

/** Playback position and state, mark points, selection and hover, export progress, the padding setting. */
export function playbackOperations(ctx: StoreContext) {
  return {
    setCurrentTime: (seconds: number) => ctx.update({ currentTime: seconds }),
    setDuration: (seconds: number) => ctx.update({ duration: seconds }),
    setIsPlaying: (playing: boolean) => ctx.update({ isPlaying: playing }),

    setZonePreviewPaddingSeconds(seconds: number): void {
      if (!Number.isFinite(seconds)) return;
      const padding = clampPadding(seconds);
      writeZonePreviewPadding(ctx.settings, padding);
      ctx.update({ zonePreviewPaddingSeconds: padding });
    },

    setExporting(active: boolean, progress?: number, placeInLine: number | null = null): void {
      ctx.update({ isExporting: active, exportProgress: progress ?? (active ? 0 : 100), exportPlaceInLine: placeInLine });
    },

    /** Mark points are not ordered: a mark range runs from the smaller to the larger. */
    setMarkInTime(seconds: number | null): void {
      if (isTimeOrNull(seconds)) ctx.update({ markInTime: seconds });
    },
    setMarkOutTime(seconds: number | null): void {
      if (isTimeOrNull(seconds)) ctx.update({ markOutTime: seconds });
    },
    clearMarkRange: () => ctx.update({ markInTime: null, markOutTime: null }),

    setSelectedWordIndices: (indices: number[]) => ctx.update({ selectedWordIndices: indices }),
    setHoveredWordIndex: (index: number | null) => ctx.update({ hoveredWordIndex: index }),
  };
}
