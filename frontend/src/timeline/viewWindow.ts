import { clamp } from "../core/zones";
import { clampScroll, maxZoom, MIN_ZOOM, visibleSpan, type View } from "./timelineGeometry";

/**
 * The detail strip's window onto the display timeline, and the overview that shows where it is:
 * all in display seconds, independent of the strips' widths.
 */
export type ViewWindow = Pick<View, "zoom" | "scroll" | "total">;

/** Display seconds the detail strip shows, from its left edge to its right. */
export function detailSpan(view: ViewWindow): { start: number; end: number } {
  return { start: view.scroll, end: view.scroll + visibleSpan(view) };
}

/** The frame marking the detail's window on an overview `width` pixels wide; wide enough to see and grab. */
export const MIN_FRAME_WIDTH = 4;

export function overviewFrame(view: ViewWindow, width: number): { x: number; width: number } {
  const { start, end } = detailSpan(view);
  const x = (start / view.total) * width;
  const frameWidth = ((end - start) / view.total) * width;
  if (frameWidth >= MIN_FRAME_WIDTH) return { x, width: frameWidth };
  const centre = x + frameWidth / 2;
  return { x: clamp(centre - MIN_FRAME_WIDTH / 2, 0, width - MIN_FRAME_WIDTH), width: MIN_FRAME_WIDTH };
}

/** Display time at a position on the overview, which always spans the whole timeline. */
export function overviewTime(x: number, width: number, total: number): number {
  return width > 0 ? clamp((x / width) * total, 0, total) : 0;
}

/** The window moved so display time `d` is in its middle, as near as the ends allow. */
export function centredOn<V extends ViewWindow>(view: V, d: number): V {
  return clampScroll({ ...view, scroll: d - visibleSpan(view) / 2 });
}

/** The playhead at display time `p` is followed: a window that has lost it jumps to centre it. */
export function following<V extends ViewWindow>(view: V, p: number): V {
  const { start, end } = detailSpan(view);
  return p < start || p > end ? centredOn(view, p) : view;
}

/** A share of the span left free on each side, so the span's edges stay in sight. */
export const SPAN_MARGIN = 0.05;

/** The window showing display times start..end with a margin, as deep as zooming may go. */
export function zoomedTo<V extends ViewWindow>(view: V, start: number, end: number): V {
  const low = Math.min(start, end);
  const length = Math.abs(end - start) * (1 + 2 * SPAN_MARGIN);
  const zoom = clamp(length > 0 ? view.total / length : Infinity, MIN_ZOOM, maxZoom(view.total));
  return centredOn({ ...view, zoom }, low + Math.abs(end - start) / 2);
}

/**
 * Pressing the overview at display time `at`: a press on the frame takes hold of it where it is;
 * elsewhere the window comes to centre on the press. `grab` is where in the window the pointer holds it.
 */
export function grabWindow<V extends ViewWindow>(view: V, at: number): { view: V; grab: number } {
  const { start, end } = detailSpan(view);
  const moved = at >= start && at <= end ? view : centredOn(view, at);
  return { view: moved, grab: at - moved.scroll };
}

/** Dragging on the overview: the window follows the pointer, held where it was taken. */
export function dragWindow<V extends ViewWindow>(view: V, grab: number, at: number): V {
  return clampScroll({ ...view, scroll: at - grab });
}
