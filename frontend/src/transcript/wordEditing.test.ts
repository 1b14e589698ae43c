import { describe, expect, it } from "vitest";
import { runSteps } from "../testing/steps";
import type { ZoneKind } from "../core/documentModel";
import { IDLE_WORDS, stepWords, type WordEffect, type WordEvent } from "./wordEditing";

const press = (index: number, more: Partial<Extract<WordEvent, { type: "press" }>> = {}): WordEvent => ({
  type: "press",
  index,
  ctrl: false,
  shift: false,
  mode: null,
  selection: [],
  ...more,
});
const enter = (index: number): WordEvent => ({ type: "enter", index });
const release = (mode: ZoneKind | null = null): WordEvent => ({ type: "areaRelease", mode });
const click = (onWord: boolean): WordEvent => ({ type: "areaClick", onWord });

const play = (events: WordEvent[]) => runSteps(stepWords, IDLE_WORDS, events);

/** The last selection the view was asked to make, or undefined when none was asked. */
const lastSelection = (effects: WordEffect[]) =>
  effects.filter((e): e is Extract<WordEffect, { type: "select" }> => e.type === "select").at(-1)?.indices;

describe("selecting words", () => {
  it.each<[string, WordEvent[], number[] | undefined]>([
    ["a drag selects its words and the click ending it keeps them", [press(10), enter(11), enter(12), release(), click(false)], [10, 11, 12]],
    ["a drag backwards is stored ascending", [press(12), enter(11), enter(9), release(), click(true)], [9, 10, 11, 12]],
    ["Shift extends from the lowest selected word", [press(15, { shift: true, selection: [9, 10, 11, 12] })], [9, 10, 11, 12, 13, 14, 15]],
    ["Shift without a selection selects the word alone", [press(15, { shift: true })], [15]],
    ["a click off the words clears the selection", [press(3), release(), click(true), click(false)], []],
    ["moving after the release selects nothing more", [press(3), release(), click(true), enter(6)], [3]],
    ["Ctrl+press only seeks", [press(4, { ctrl: true }), enter(6)], undefined],
  ])("%s", (_name, events, selection) => {
    expect(lastSelection(play(events).effects)).toEqual(selection);
  });

  it("Ctrl+press seeks to the word and hovering names the word under the pointer", () => {
    expect(play([press(4, { ctrl: true }), enter(6), { type: "leave" }]).effects).toEqual([
      { type: "seek", index: 4 },
      { type: "hover", index: 6 },
      { type: "hover", index: null },
    ]);
  });
});

describe("zones over words", () => {
  it.each<[string, WordEvent[], WordEffect[]]>([
    ["a drag in cut mode asks for one cut and selects nothing", [press(3, { mode: "cut" }), enter(5), enter(7), release("cut")], [
      { type: "zone", kind: "cut", first: 3, last: 7 },
    ]],
    ["backwards the range is ordered", [press(7, { mode: "mute" }), enter(2), release("mute")], [{ type: "zone", kind: "mute", first: 2, last: 7 }]],
    ["the mode ended before the release adds nothing", [press(3, { mode: "gain" }), enter(5), release(null)], []],
  ])("%s", (_name, events, zones) => {
    expect(play(events).effects.filter((e) => e.type !== "hover")).toEqual(zones);
  });

  it("the zone drag's words are known while it lasts and forgotten at the release", () => {
    const during = play([press(3, { mode: "cut" }), enter(1)]).state;
    expect(during.zoneDrag).toEqual({ anchor: 3, first: 1, last: 3 });
    expect(stepWords(during, release("cut")).state.zoneDrag).toBeNull();
  });
});

describe("correcting a word", () => {
  const editTo = (text: string, mode: ZoneKind | null = null) => [
    { type: "doubleClick", index: 3, mode, text: "fox" },
    { type: "editText", text },
  ] as WordEvent[];

  it.each<[string, WordEvent[], WordEffect[]]>([
    ["a new text replaces the word, trimmed", [...editTo("  vixen "), { type: "commit", original: "fox" }], [{ type: "rename", index: 3, text: "vixen" }]],
    ["only spaces change nothing", [...editTo("   "), { type: "commit", original: "fox" }], []],
    ["its own text changes nothing", [...editTo("fox"), { type: "commit", original: "fox" }], []],
    ["Escape cancels", [...editTo("vixen"), { type: "cancel" }, { type: "commit", original: "fox" }], []],
    ["a second commit (the field's blur after Enter) does nothing more", [...editTo("vixen"), { type: "commit", original: "fox" }, { type: "commit", original: "vixen" }], [{ type: "rename", index: 3, text: "vixen" }]],
    ["a double-click in a drawing mode does not start editing", [...editTo("vixen", "cut"), { type: "commit", original: "fox" }], []],
  ])("%s", (_name, events, effects) => {
    const { state, effects: seen } = play(events);
    expect(seen).toEqual(effects);
    expect(state.editing).toBeNull();
  });
});
