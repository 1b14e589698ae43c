import { ZONE_KINDS, type ZoneKind } from "../core/zoneKinds";

export type { ZoneKind };

export const RULER_HEIGHT = 20;
export const BAND_TOP = 21;
export const PRESS_TOLERANCE = 10;
export const SHAPE_TOLERANCE = 8;
export const MIN_RESIZED_ZONE = 0.05;
export const MIN_NEW_ZONE = 0.01;
export const MIN_ZOOM = 1;
/** The deepest zoom for short media; longer media may go on until the strip shows MIN_VISIBLE_SPAN. */
export const MAX_ZOOM = 100;
/** Seconds the detail strip shows at its deepest zoom on long media: a few words. */
export const MIN_VISIBLE_SPAN = 2;
export const ZOOM_STEP = 1.25;

const RULER_SPACINGS = [0.05, 0.1, 0.25, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600];

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** Major and minor tick spacing in seconds for a scale of `pixelsPerSecond`. */
export function chooseRulerSpacing(pixelsPerSecond: number): { major: number; minor: number } {
  const major = RULER_SPACINGS.find((d) => d * pixelsPerSecond >= 70) ?? 600;
  const minor = [...RULER_SPACINGS].reverse().find((d) => d < major && d * pixelsPerSecond >= 6) ?? major;
  return { major, minor };
}

/**
 * A ruler label: "1:15.3" from a minute on, "5.0s" below; with `decimals` 2 (for ticks closer
 * than a tenth of a second, which one decimal would label alike) "1:15.35" and "5.05s".
 */
export function formatShortTime(t: number, decimals: 1 | 2 = 1): string {
  const minutes = Math.floor(t / 60);
  const seconds = t - minutes * 60;
  if (minutes > 0) {
    const whole = Math.floor(seconds);
    const fraction = Math.floor((seconds - whole) * 10 ** decimals + 1e-6);
    return `${minutes}:${String(whole).padStart(2, "0")}.${String(fraction).padStart(decimals, "0")}`;
  }
  return `${seconds.toFixed(decimals)}s`;
}

/** The decimals a ruler's labels need at a major spacing, so no two read alike. */
export const labelDecimals = (major: number): 1 | 2 => (major < 0.1 ? 2 : 1);

/** The ticks of one spacing in the visible span, in display seconds, stepped without drift. */
export function tickTimes(scroll: number, visibleSpan: number, spacing: number): number[] {
  const ticks: number[] = [];
  for (let t = Math.floor(scroll / spacing) * spacing; t <= scroll + visibleSpan + spacing; ) {
    ticks.push(t);
    t = Math.round((t + spacing) * 1_000_000) / 1_000_000;
  }
  return ticks;
}

export interface View {
  /** Surface width in logical pixels. */
  width: number;
  zoom: number;
  /** Display time at the left edge. */
  scroll: number;
  /** Display duration. */
  total: number;
}

export const pixelsPerSecond = (view: View) => (view.width * view.zoom) / view.total;

/** Display seconds the view shows, whatever its width. */
export const visibleSpan = (view: Pick<View, "zoom" | "total">) => view.total / view.zoom;

/** How far in the view may zoom: 100 times, or on long media until it shows a few seconds. */
export const maxZoom = (total: number) => Math.max(MAX_ZOOM, total / MIN_VISIBLE_SPAN);

/** Clamps the scroll offset so the view never runs past either end. */
export function clampScroll<V extends Pick<View, "zoom" | "scroll" | "total">>(view: V): V {
  return { ...view, scroll: clamp(view.scroll, 0, Math.max(0, view.total - visibleSpan(view))) };
}

/** The wheel: zoom about the pointer with Ctrl or Meta, else scroll by the delta. */
export function applyWheel(
  view: View,
  wheel: { x: number; deltaX: number; deltaY: number; zoomModifier: boolean },
): View {
  if (wheel.zoomModifier) {
    const under = view.scroll + wheel.x / pixelsPerSecond(view);
    const factor = wheel.deltaY < 0 ? ZOOM_STEP : 1 / ZOOM_STEP;
    const zoomed = { ...view, zoom: clamp(view.zoom * factor, MIN_ZOOM, maxZoom(view.total)) };
    return clampScroll({ ...zoomed, scroll: under - wheel.x / pixelsPerSecond(zoomed) });
  }
  const delta = wheel.deltaY !== 0 ? wheel.deltaY : wheel.deltaX;
  return clampScroll({ ...view, scroll: view.scroll + (delta / pixelsPerSecond(view)) * 1.5 });
}

/** A span from xs to xe as drawn: never narrower than a pixel, so even the briefest zone shows. */
export function atLeastOnePixel(xs: number, xe: number): { x: number; width: number } {
  const width = xe - xs;
  return width >= 1 ? { x: xs, width } : { x: (xs + xe) / 2 - 0.5, width: 1 };
}

export interface ZoneBounds {
  id: string;
  start: number;
  end: number;
}

export interface ZoneHit {
  type: ZoneKind;
  id: string;
  edge: "start" | "end" | "move";
}

export interface HitScene {
  zones: Record<ZoneKind, readonly ZoneBounds[]>;
  visible: Record<ZoneKind, boolean>;
  selected: { type: ZoneKind; id: string } | null;
  /** x of a source time on the surface. */
  toX: (t: number) => number;
  height: number;
}

/**
 * The zone under the pointer. "press" also finds bodies and the handles of unselected zones;
 * "shape" only the edges of the selected zone, for the resize pointer.
 */
export function hitTest(scene: HitScene, x: number, y: number, variant: "press" | "shape"): ZoneHit | null {
  if (y < BAND_TOP || y > scene.height) return null;
  const centre = BAND_TOP + (scene.height - BAND_TOP) / 2;
  const tolerance = variant === "press" ? PRESS_TOLERANCE : SHAPE_TOLERANCE;
  for (const type of ZONE_KINDS) {
    if (!scene.visible[type]) continue;
    for (const zone of scene.zones[type]) {
      const xs = scene.toX(zone.start);
      const xe = scene.toX(zone.end);
      const isSelected = scene.selected?.type === type && scene.selected.id === zone.id;
      const onHandle = isSelected || Math.abs(y - centre) <= tolerance;
      if (isSelected || variant === "press") {
        if (onHandle && Math.abs(x - xs) <= tolerance) return { type, id: zone.id, edge: "start" };
        if (onHandle && Math.abs(x - xe) <= tolerance) return { type, id: zone.id, edge: "end" };
      }
      if (variant === "press" && xs <= x && x <= xe) return { type, id: zone.id, edge: "move" };
    }
  }
  return null;
}

/** New bounds of a zone whose edge was dragged by `delta` seconds; never shorter than 0.05 s. */
export function resizeZone(
  edge: "start" | "end",
  bounds: { start: number; end: number },
  delta: number,
  duration: number,
): { start: number; end: number } {
  if (edge === "start") {
    return { start: Math.max(0, Math.min(bounds.end - MIN_RESIZED_ZONE, bounds.start + delta)), end: bounds.end };
  }
  return { start: bounds.start, end: Math.min(duration, Math.max(bounds.start + MIN_RESIZED_ZONE, bounds.end + delta)) };
}
