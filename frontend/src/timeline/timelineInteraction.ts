import type { ZoneKind } from "../core/documentModel";
import { MIN_NEW_ZONE, resizeZone, type ZoneHit } from "./timelineGeometry";

export interface ZoneRef {
  type: ZoneKind;
  id: string;
}

/** What a held pointer button is doing, from the press to the release. */
export type Gesture =
  /** Dragging an edge of a zone: times are measured from the press. */
  | { kind: "resize"; zone: ZoneRef; edge: "start" | "end"; pressedAt: number; start: number; end: number }
  /** A zone's body was pressed, or Escape let go of its edge: moves do nothing until the release. */
  | { kind: "hold" }
  /** A new zone being dragged out, in source seconds. */
  | { kind: "draw"; start: number; end: number }
  /** Seeking with the pointer. */
  | { kind: "scrub" };

export interface TimelineInteraction {
  selected: ZoneRef | null;
  gesture: Gesture | null;
  /** The pointer rests over an edge of the selected zone. */
  overEdge: boolean;
}

export const IDLE: TimelineInteraction = { selected: null, gesture: null, overEdge: false };

export type TimelineEvent =
  /** `bounds`: the hit zone as it was at the press; `time`: source time under the pointer. */
  | { type: "press"; hit: ZoneHit | null; bounds: { start: number; end: number } | null; time: number; mode: ZoneKind | null }
  | { type: "move"; time: number; duration: number }
  /** `mode`: the drawing mode on at the release, which decides the new zone's kind. */
  | { type: "release"; mode: ZoneKind | null }
  | { type: "hover"; overEdge: boolean }
  | { type: "escape" }
  /** A kind's zones were hidden. */
  | { type: "hide"; kind: ZoneKind }
  /** The selected zone was deleted. */
  | { type: "removed" };

export type TimelineEffect =
  | { type: "seek"; time: number }
  | { type: "resize"; zone: ZoneRef; start: number; end: number }
  | { type: "add"; kind: ZoneKind; start: number; end: number };

export interface Step {
  state: TimelineInteraction;
  effects: TimelineEffect[];
}

const only = (state: TimelineInteraction, ...effects: TimelineEffect[]): Step => ({ state, effects });

function press(state: TimelineInteraction, event: Extract<TimelineEvent, { type: "press" }>): Step {
  const { hit, bounds, time, mode } = event;
  if (hit) {
    const zone = { type: hit.type, id: hit.id };
    const gesture: Gesture =
      hit.edge !== "move" && bounds
        ? { kind: "resize", zone, edge: hit.edge, pressedAt: time, start: bounds.start, end: bounds.end }
        : { kind: "hold" };
    return only({ ...state, selected: zone, gesture });
  }
  if (mode) return only({ ...state, selected: null, gesture: { kind: "draw", start: time, end: time } });
  return only({ ...state, selected: null, gesture: { kind: "scrub" } }, { type: "seek", time });
}

function move(state: TimelineInteraction, time: number, duration: number): Step {
  const { gesture } = state;
  if (gesture?.kind === "scrub") return only(state, { type: "seek", time });
  if (gesture?.kind === "draw") return only({ ...state, gesture: { ...gesture, end: time } });
  if (gesture?.kind === "resize") {
    const { start, end } = resizeZone(gesture.edge, gesture, time - gesture.pressedAt, duration);
    return start < end ? only(state, { type: "resize", zone: gesture.zone, start, end }) : only(state);
  }
  return only(state);
}

function release(state: TimelineInteraction, mode: ZoneKind | null): Step {
  const { gesture } = state;
  const idle = { ...state, gesture: null, overEdge: false };
  if (gesture?.kind !== "draw" || !mode) return only(idle);
  const start = Math.min(gesture.start, gesture.end);
  const end = Math.max(gesture.start, gesture.end);
  return end - start >= MIN_NEW_ZONE ? only(idle, { type: "add", kind: mode, start, end }) : only(idle);
}

/** The timeline's pointer and key interaction: the next state and what the view must do. */
export function stepTimeline(state: TimelineInteraction, event: TimelineEvent): Step {
  switch (event.type) {
    case "press":
      return press(state, event);
    case "move":
      return move(state, event.time, event.duration);
    case "release":
      return release(state, event.mode);
    case "hover":
      return only(state.gesture || state.overEdge === event.overEdge ? state : { ...state, overEdge: event.overEdge });
    case "escape":
      // The drag target goes with the selection; the button stays held until its release.
      return only({
        ...state,
        selected: null,
        gesture: state.gesture?.kind === "resize" ? { kind: "hold" } : state.gesture,
      });
    case "hide":
      return only(state.selected?.type === event.kind ? { ...state, selected: null } : state);
    case "removed":
      return only({ ...state, selected: null });
  }
}

/** The pointer's shape over the timeline. */
export function cursorOf(state: TimelineInteraction): "grabbing" | "ew-resize" | "crosshair" {
  if (state.gesture) return "grabbing";
  return state.overEdge ? "ew-resize" : "crosshair";
}

/** The selected zone while it still exists; one deleted elsewhere or undone counts as no selection. */
export function liveSelection(
  selected: ZoneRef | null,
  zones: Record<ZoneKind, readonly { id: string }[]>,
): ZoneRef | null {
  return selected && zones[selected.type].some((zone) => zone.id === selected.id) ? selected : null;
}

/** The range being drawn, for the drawing, while a mode is on. */
export function drawnRange(state: TimelineInteraction, mode: ZoneKind | null) {
  const { gesture } = state;
  return gesture?.kind === "draw" && mode ? { kind: mode, start: gesture.start, end: gesture.end } : null;
}
