import { describe, expect, it } from "vitest";
import { createEditorStore } from "./editorStore";
import { evenWords, loadable, memoryStorage, storeWithMedia } from "./testFixtures";

const gains = (store: ReturnType<typeof storeWithMedia>) => store.getState().globalGainDb;

describe("undo and redo", () => {
  it("does nothing with an empty past or future", () => {
    const store = storeWithMedia(10);
    store.redo();
    const before = store.getState();
    store.redo();
    expect(store.getState()).toBe(before);
    store.addZone("cut", 1, 2);
    store.undo();
    store.undo();
    store.undo();
    expect(store.getState().videoPath).toBeNull();
    expect(store.canUndo()).toBe(false);
  });

  it("keeps the last 100 steps: after 150 edits, 100 undos reach the 50th and the 101st does nothing", () => {
    const store = storeWithMedia(10);
    for (let i = 1; i <= 150; i++) store.setGlobalGainDb(i / 10);
    for (let i = 0; i < 100; i++) store.undo();
    expect(gains(store)).toBe(5);
    store.undo();
    expect(gains(store)).toBe(5);
  });

  it("steps n at a time, and redo walks forward one state at a time back to where the undos began", () => {
    const store = storeWithMedia(10);
    for (const gain of [1, 2, 3, 4]) store.setGlobalGainDb(gain);
    store.undo(3);
    expect(gains(store)).toBe(1);
    const walk = [1, 2, 3].map(() => (store.redo(), gains(store)));
    expect(walk).toEqual([2, 3, 4]);
    store.undo(2);
    store.redo(2);
    expect(gains(store)).toBe(4);
    store.undo(99);
    expect(store.getState().videoPath).toBeNull();
    store.redo(99);
    expect(gains(store)).toBe(4);
  });

  it("ends redo with a new edit", () => {
    const store = storeWithMedia(10);
    store.setGlobalGainDb(1);
    store.undo();
    store.setGlobalGainDb(2);
    store.redo();
    expect([gains(store), store.canRedo()]).toEqual([2, false]);
  });
});

describe("what enters the history", () => {
  it("undoes the last edit after playback, keeping the live playback state", () => {
    const store = storeWithMedia(60, evenWords(20));
    store.addZone("cut", 2, 3);
    store.setIsPlaying(true);
    for (let frame = 1; frame <= 500; frame++) store.setCurrentTime(frame / 60);
    store.setHoveredWordIndex(4);
    store.setMarkInTime(1);
    store.setTranscribing(true, 50);
    store.setProjectFilePath("/p/a.ruro");
    store.undo();
    const state = store.getState();
    expect(state.cutRanges).toEqual([]);
    expect(state).toMatchObject({
      isPlaying: true,
      currentTime: 500 / 60,
      hoveredWordIndex: 4,
      markInTime: 1,
      isTranscribing: true,
      projectFilePath: "/p/a.ruro",
      duration: 60,
    });
  });

  it("keeps redo through playback updates", () => {
    const store = storeWithMedia(60);
    store.addZone("cut", 2, 3);
    store.undo();
    store.setCurrentTime(4);
    store.setSelectedWordIndices([1]);
    store.redo();
    expect(store.getState().cutRanges).toHaveLength(1);
  });

  it.each([
    ["deleting the selected words", (s: ReturnType<typeof storeWithMedia>) => (s.setSelectedWordIndices([1, 2]), s.deleteSelectedWords())],
    [
      "a whole silence pass",
      (s: ReturnType<typeof storeWithMedia>) =>
        s.applySilenceTrimGroup(undefined, [1, 3, 5].map((t) => ({ start: t, end: t + 0.5, duration: 0.5 })), {
          minSilenceMs: 300,
          silenceDb: -40,
          preBufferMs: 0,
          postBufferMs: 0,
        }),
    ],
  ])("makes %s one step", (_case, edit) => {
    const store = storeWithMedia(60, evenWords(10));
    store.addZone("mute", 1, 2);
    edit(store);
    expect(store.getState().cutRanges.length).toBeGreaterThan(0);
    store.undo();
    expect([store.getState().cutRanges, store.getState().muteRanges.length]).toEqual([[], 1]);
  });

  it("makes no step for an update that changes nothing in the document", () => {
    const store = storeWithMedia(60);
    store.addZone("cut", 1, 2);
    store.removeZone("cut", "cut_404");
    store.updateTimelineMarker("marker_404", { time: 3 });
    store.setGlobalGainDb(0);
    store.undo();
    expect(store.getState().cutRanges).toEqual([]);
  });

  it("undoes opening media back to the previous document and its media", () => {
    const store = storeWithMedia(60, evenWords(5));
    store.addZone("cut", 1, 2);
    const before = store.getState();
    store.loadVideo("/media/other.mp4");
    store.undo();
    const state = store.getState();
    expect([state.videoPath, state.videoUrl, state.words, state.cutRanges]).toEqual([
      before.videoPath,
      before.videoUrl,
      before.words,
      before.cutRanges,
    ]);
  });

  it("undoes New Project and loading a project", () => {
    const store = storeWithMedia(60, evenWords(5));
    store.reset();
    store.undo();
    expect(store.getState().words).toHaveLength(5);
    const fresh = createEditorStore({ settings: memoryStorage() });
    fresh.loadProject(loadable({ videoPath: "/v.mp4" }));
    fresh.undo();
    expect(fresh.getState().videoPath).toBeNull();
  });

  it("drops the selection and hover when undo changes the words they point into", () => {
    const store = storeWithMedia(60, evenWords(10));
    store.replaceWordRange(0, 4, []);
    store.setSelectedWordIndices([3]);
    store.setHoveredWordIndex(3);
    store.undo();
    expect([store.getState().words.length, store.getState().selectedWordIndices, store.getState().hoveredWordIndex]).toEqual([10, [], null]);
  });
});

describe("history groups", () => {
  it("makes a whole drag one step, and steps again once the group is closed", () => {
    const store = storeWithMedia(60);
    store.addZone("cut", 10, 12);
    const endDrag = store.beginHistoryGroup();
    for (let i = 1; i <= 150; i++) store.updateZoneBounds("cut", "cut_1", 10 + i / 100, 12);
    const endInner = store.beginHistoryGroup();
    store.addZone("mute", 1, 2);
    endInner();
    endDrag();
    endDrag();
    store.setGlobalGainDb(3);
    store.undo();
    expect([store.getState().globalGainDb, store.getState().cutRanges[0].start]).toEqual([0, 11.5]);
    store.undo();
    expect([store.getState().cutRanges[0].start, store.getState().muteRanges]).toEqual([10, []]);
  });
});
