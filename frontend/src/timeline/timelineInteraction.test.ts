import { describe, expect, it } from "vitest";
import { runSteps } from "../testing/steps";
import type { ZoneKind } from "../core/documentModel";
import type { ZoneHit } from "./timelineGeometry";
import {
  cursorOf,
  IDLE,
  liveSelection,
  stepTimeline,
  type TimelineEffect,
  type TimelineEvent,
  type TimelineInteraction,
} from "./timelineInteraction";

const cut = { start: 2, end: 5 };
const pressOn = (hit: ZoneHit | null, time: number, mode: ZoneKind | null = null): TimelineEvent => ({
  type: "press",
  hit,
  bounds: hit ? cut : null,
  time,
  mode,
});
const moveTo = (time: number): TimelineEvent => ({ type: "move", time, duration: 60 });
const releaseIn = (mode: ZoneKind | null = null): TimelineEvent => ({ type: "release", mode });

const play = (events: TimelineEvent[], from: TimelineInteraction = IDLE) => runSteps(stepTimeline, from, events);

const edge = (e: ZoneHit["edge"], type: ZoneKind = "cut"): ZoneHit => ({ type, id: "z1", edge: e });

describe("timeline gestures", () => {
  it.each<[string, TimelineEvent[], TimelineEffect[]]>([
    ["the start edge stops 0.05 s before the end", [pressOn(edge("start"), 2), moveTo(6)], [
      { type: "resize", zone: { type: "cut", id: "z1" }, start: 4.95, end: 5 },
    ]],
    ["the end edge stops 0.05 s after the start", [pressOn(edge("end"), 5), moveTo(-1)], [
      { type: "resize", zone: { type: "cut", id: "z1" }, start: 2, end: 2.05 },
    ]],
    ["a zone's body only selects, also in a drawing mode", [pressOn(edge("move", "mute"), 3, "cut"), moveTo(9), releaseIn("cut")], []],
    ["a range drawn in cut mode becomes a cut", [pressOn(null, 10, "cut"), moveTo(9.5), releaseIn("cut")], [
      { type: "add", kind: "cut", start: 9.5, end: 10 },
    ]],
    ["a range shorter than 0.01 s adds nothing", [pressOn(null, 10, "cut"), moveTo(10.005), releaseIn("cut")], []],
    ["the mode on at the release decides, and none adds nothing", [pressOn(null, 10, "cut"), moveTo(12), releaseIn(null)], []],
    ["without a mode the press and every move seek", [pressOn(null, 4), moveTo(6), releaseIn(), moveTo(8)], [
      { type: "seek", time: 4 },
      { type: "seek", time: 6 },
    ]],
    ["Escape lets go of a dragged edge", [pressOn(edge("end"), 5), { type: "escape" }, moveTo(8)], []],
  ])("%s", (_name, events, expected) => {
    expect(play(events).effects).toEqual(expected);
  });

  it("selects the zone it presses and clears the selection on empty ground", () => {
    const selected = play([pressOn(edge("move", "mute"), 3), releaseIn()]).state;
    expect(selected.selected).toEqual({ type: "mute", id: "z1" });
    expect(play([pressOn(null, 30)], selected).state.selected).toBeNull();
  });

  it.each<[string, TimelineEvent, ZoneKind | null]>([
    ["hiding its kind drops the selection", { type: "hide", kind: "mute" }, null],
    ["hiding another kind keeps it", { type: "hide", kind: "cut" }, "mute"],
    ["Escape drops it", { type: "escape" }, null],
    ["deleting it drops it", { type: "removed" }, null],
  ])("%s", (_name, event, kind) => {
    const selected = play([pressOn(edge("move", "mute"), 3), releaseIn(), event]).state.selected;
    expect(selected?.type ?? null).toBe(kind);
  });

  it("shows grabbing while a button is held, the resize shape over an edge, else the crosshair", () => {
    const shapes = [];
    let state = IDLE;
    for (const event of [{ type: "hover", overEdge: true }, pressOn(edge("start"), 2), { type: "hover", overEdge: false }, releaseIn()] as TimelineEvent[]) {
      state = stepTimeline(state, event).state;
      shapes.push(cursorOf(state));
    }
    expect(shapes).toEqual(["ew-resize", "grabbing", "grabbing", "crosshair"]);
  });

  it("a selection counts only while its zone exists", () => {
    const zones = { cut: [{ id: "z1" }], mute: [], gain: [], speed: [] };
    expect(liveSelection({ type: "cut", id: "z1" }, zones)).toEqual({ type: "cut", id: "z1" });
    expect(liveSelection({ type: "cut", id: "z2" }, zones)).toBeNull();
    expect(liveSelection({ type: "mute", id: "z1" }, zones)).toBeNull();
  });
});
