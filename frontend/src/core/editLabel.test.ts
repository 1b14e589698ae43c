import { describe, expect, it } from "vitest";
import type { EditorStore, HistoryStep } from "./editorStore";
import { evenWords, storeWithMedia } from "./testFixtures";
import { trimPassName } from "./trimPassName";

const PAUSE = { start: 1.85, end: 1.95, duration: 0.1 };
const SETTINGS = { minSilenceMs: 500, silenceDb: -35, preBufferMs: 0, postBufferMs: 0 };

/** A store with ten words (word i from i to i + 0.8 s), a cut and a mute zone already made. */
function editedStore(): EditorStore {
  const store = storeWithMedia(10, evenWords(10));
  store.addZone("cut", 8.9, 9.95);
  store.addZone("mute", 5, 6);
  return store;
}

function heard(store: EditorStore): HistoryStep[] {
  const steps: HistoryStep[] = [];
  store.onHistoryStep((step) => steps.push(step));
  return steps;
}

describe("what undo and redo say they did", () => {
  it.each<[string, (store: EditorStore) => void, string]>([
    ["a word cut", (s) => s.deleteWordRange(2, 4), "cut 3 words"],
    ["a cut between words", (s) => s.addZone("cut", 0.85, 0.95), "add cut"],
    ["a cut removed, bringing its word back", (s) => s.removeZone("cut", s.getState().cutRanges[0].id), "restore 1 word"],
    ["a cut that takes a word together with a touching one", (s) => { s.addZone("cut", 3, 3.5); s.addZone("cut", 3.5, 3.8); }, "cut 1 word"],
    ["a cut moved off part of its word", (s) => s.updateZoneBounds("cut", s.getState().cutRanges[0].id, 9.2, 9.95), "restore 1 word"],
    ["a zone added", (s) => s.addZone("mute", 1, 2), "add mute zone"],
    ["a zone moved", (s) => s.updateZoneBounds("mute", s.getState().muteRanges[0].id, 5.5, 6.5), "change mute zone"],
    ["a zone removed", (s) => s.removeZone("mute", s.getState().muteRanges[0].id), "remove mute zone"],
    ["a word corrected", (s) => s.updateWordText(3, "hello"), "edit 1 word"],
    ["a pause trim", (s) => s.applySilenceTrimGroup(undefined, [PAUSE], SETTINGS), "Pause trim 1"],
    ["a marker", (s) => s.addTimelineMarker(3), "add marker"],
    ["other media opened", (s) => s.loadVideo("/media/other.mp4"), "open media"],
    ["New Project", (s) => s.reset(), "new project"],
  ])("%s", (_, edit, label) => {
    const store = editedStore();
    const steps = heard(store);
    edit(store);
    store.undo();
    store.redo();
    expect(steps).toEqual([
      { direction: "Undo", label },
      { direction: "Redo", label },
    ]);
  });

  it("names a pass re-applied or removed by its number, and says nothing when there is nothing to step over", () => {
    const store = editedStore();
    const { groupId } = store.applySilenceTrimGroup(undefined, [PAUSE], SETTINGS);
    store.applySilenceTrimGroup(groupId, [PAUSE], { ...SETTINGS, postBufferMs: 20 });
    store.removeSilenceTrimGroup(groupId);
    const steps = heard(store);
    store.undo();
    store.undo();
    store.redo();
    store.redo();
    store.redo();
    expect(steps.map((s) => `${s.direction}: ${s.label}`)).toEqual([
      "Undo: remove Pause trim 1",
      "Undo: reapply Pause trim 1",
      "Redo: reapply Pause trim 1",
      "Redo: remove Pause trim 1",
    ]);
  });
});

describe("pause trim names", () => {
  it.each([
    ["trimgrp_1", "Pause trim 1"],
    ["trimgrp_12", "Pause trim 12"],
    ["my-own-group", "my-own-group"],
    ["trimgrp_", "trimgrp_"],
  ])("%s reads %s", (id, name) => expect(trimPassName(id)).toBe(name));
});
