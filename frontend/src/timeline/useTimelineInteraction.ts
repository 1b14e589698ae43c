import { useEffect, useRef, useState } from "react";
import type { ZoneKind } from "../core/documentModel";
import type { EditorStore } from "../core/editorStore";
import { useKeyScope } from "../ui/keyScope";
import { useWindowDrag } from "../ui/windowDrag";
import { askToDeleteZone } from "./deleteQuestions";
import { hitTest, type HitScene } from "./timelineGeometry";
import {
  cursorOf,
  drawnRange,
  IDLE,
  liveSelection,
  stepTimeline,
  type TimelineEffect,
  type TimelineEvent,
} from "./timelineInteraction";

export interface TimelineSurface {
  /** The zones and mapping the hit test reads; the selection is added here. */
  scene: Omit<HitScene, "selected">;
  /** Source time at a horizontal position on the surface. */
  timeAtX(x: number): number;
  /** Pointer position relative to the surface. */
  pointer(event: { clientX: number; clientY: number }): { x: number; y: number };
  /** False while no waveform is drawn: presses and hovers do nothing then. */
  ready: boolean;
  mode: ZoneKind | null;
  /** The value a new gain or speed zone gets. */
  valueFor(kind: ZoneKind): number | undefined;
  seek(time: number): void;
}

/**
 * Feeds pointer and key events to the timeline's interaction and carries out what it asks:
 * seeks, zone resizes and new zones. A drag follows the pointer anywhere in the window until
 * the button is released.
 */
export function useTimelineInteraction(store: EditorStore, surface: TimelineSurface) {
  const [state, setState] = useState(IDLE);
  const current = useRef(IDLE);
  const latest = useRef(surface);
  useEffect(() => {
    latest.current = surface;
  });
  const startDrag = useWindowDrag();

  const run = (effect: TimelineEffect) => {
    if (effect.type === "seek") latest.current.seek(effect.time);
    else if (effect.type === "resize") store.updateZoneBounds(effect.zone.type, effect.zone.id, effect.start, effect.end);
    else store.addZone(effect.kind, effect.start, effect.end, latest.current.valueFor(effect.kind));
  };
  const dispatch = (event: TimelineEvent) => {
    const next = stepTimeline(current.current, event);
    if (next.state !== current.current) {
      current.current = next.state;
      setState(next.state);
    }
    next.effects.forEach(run);
  };

  const selected = liveSelection(state.selected, surface.scene.zones);

  useKeyScope("timeline", (event) => {
    if (event.key === "Escape") dispatch({ type: "escape" });
    if ((event.key !== "Delete" && event.key !== "Backspace") || !selected) return "pass";
    event.preventDefault();
    const zone = selected;
    void askToDeleteZone().then((confirmed) => {
      if (!confirmed) return;
      store.removeZone(zone.type, zone.id);
      dispatch({ type: "removed" });
    });
    return "stop";
  });

  const onPress = (event: React.MouseEvent) => {
    event.preventDefault();
    if (!surface.ready) return;
    const at = surface.pointer(event);
    const hit = hitTest({ ...surface.scene, selected }, at.x, at.y, "press");
    const zone = hit ? surface.scene.zones[hit.type].find((z) => z.id === hit.id) ?? null : null;
    dispatch({ type: "press", hit, bounds: zone, time: surface.timeAtX(at.x), mode: surface.mode });
    startDrag(
      (e) => {
        const { pointer, timeAtX } = latest.current;
        dispatch({ type: "move", time: timeAtX(pointer(e).x), duration: store.getState().duration });
      },
      () => dispatch({ type: "release", mode: latest.current.mode }),
    );
  };

  const onHover = (event: React.MouseEvent) => {
    if (!surface.ready || current.current.gesture) return;
    const at = surface.pointer(event);
    dispatch({ type: "hover", overEdge: hitTest({ ...surface.scene, selected }, at.x, at.y, "shape") !== null });
  };

  return {
    selected,
    cursor: cursorOf(state),
    drawing: drawnRange(state, surface.mode),
    onPress,
    onHover,
    hide: (kind: ZoneKind) => dispatch({ type: "hide", kind }),
  };
}
