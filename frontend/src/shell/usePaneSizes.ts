import { useRef, useState } from "react";
import {
  clampTo,
  DEFAULT_SIDEBAR_WIDTH,
  DEFAULT_SPLIT_RATIO,
  MIN_TIMELINE_HEIGHT,
  readStoredNumber,
  SIDEBAR_LIMITS,
  SIDEBAR_WIDTH_KEY,
  SPLIT_LIMITS,
  SPLIT_RATIO_KEY,
  TIMELINE_HEIGHTS,
  UPPER_AREA_ROOM,
  type EditorLayout,
} from "./layoutSettings";

type ArrowKey = "ArrowLeft" | "ArrowRight" | "ArrowUp" | "ArrowDown";

/**
 * The media pane's share of the upper area, the side panel's width and the timeline's height in
 * the current layout. A drag applies and stores the new size; arrow keys on a focused handle
 * change it for this run only.
 */
export function usePaneSizes(storage: Storage, layout: EditorLayout) {
  const [splitRatio, setSplitRatio] = useState(() => readStoredNumber(storage, SPLIT_RATIO_KEY, DEFAULT_SPLIT_RATIO));
  const [sidebarWidth, setSidebarWidth] = useState(() => readStoredNumber(storage, SIDEBAR_WIDTH_KEY, DEFAULT_SIDEBAR_WIDTH));
  const [timelineHeights, setTimelineHeights] = useState(() => {
    const stored = (kept: EditorLayout) =>
      Math.max(MIN_TIMELINE_HEIGHT, readStoredNumber(storage, TIMELINE_HEIGHTS[kept].key, TIMELINE_HEIGHTS[kept].initial));
    return { video: stored("video"), audio: stored("audio") };
  });
  const setTimelineHeight = (height: (current: number) => number) =>
    setTimelineHeights((heights) => ({ ...heights, [layout]: height(heights[layout]) }));
  const upper = useRef<HTMLDivElement>(null);
  const mainArea = useRef<HTMLDivElement>(null);

  return {
    splitRatio,
    sidebarWidth,
    timelineHeight: timelineHeights[layout],
    /** The upper area, which the split divides. */
    upper,
    /** The whole area below the header, whose right edge the side panel keeps to. */
    mainArea,
    dragSplit(clientX: number) {
      const box = upper.current?.getBoundingClientRect();
      if (!box || box.width === 0) return;
      const ratio = clampTo((clientX - box.left) / box.width, SPLIT_LIMITS);
      setSplitRatio(ratio);
      storage.setItem(SPLIT_RATIO_KEY, String(ratio));
    },
    dragSidebar(clientX: number) {
      const box = mainArea.current?.getBoundingClientRect();
      if (!box) return;
      const width = clampTo(box.right - clientX, SIDEBAR_LIMITS);
      setSidebarWidth(width);
      storage.setItem(SIDEBAR_WIDTH_KEY, String(width));
    },
    dragTimeline(clientY: number) {
      const box = mainArea.current?.getBoundingClientRect();
      if (!box) return;
      const height = clampTo(box.bottom - clientY, [MIN_TIMELINE_HEIGHT, Math.max(MIN_TIMELINE_HEIGHT, box.height - UPPER_AREA_ROOM)]);
      setTimelineHeight(() => height);
      storage.setItem(TIMELINE_HEIGHTS[layout].key, String(height));
    },
    nudgeTimeline(key: ArrowKey) {
      if (key === "ArrowUp" || key === "ArrowDown") setTimelineHeight((h) => Math.max(MIN_TIMELINE_HEIGHT, h + (key === "ArrowUp" ? 16 : -16)));
    },
    nudgeSplit(key: ArrowKey) {
      if (key === "ArrowLeft" || key === "ArrowRight")
        setSplitRatio((r) => clampTo(r + (key === "ArrowLeft" ? -0.02 : 0.02), SPLIT_LIMITS));
    },
    nudgeSidebar(key: ArrowKey) {
      if (key === "ArrowUp" || key === "ArrowDown")
        setSidebarWidth((w) => clampTo(w * (key === "ArrowUp" ? 0.98 : 1.02), SIDEBAR_LIMITS));
    },
  };
}
