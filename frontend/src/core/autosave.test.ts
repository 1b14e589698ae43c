import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  AUTOSAVE_INTERVAL_MS,
  AUTOSAVE_SETTLE_MS,
  autosavePayload,
  readRecovery,
  recoverAutosave,
  recoveryApplies,
  recoveryMessage,
  startAutosave,
} from "./autosave";
import { AUTOSAVE_FIELDS, storedForm } from "./documentSchema";
import { parseProjectText, projectRecord, projectText } from "./projectFile";
import type { EditorStore } from "./editorStore";
import { emptyStore, fixedNow, storeWithEverything, storeWithMedia, word } from "./testFixtures";

describe("autosave payload", () => {
  it("is compact JSON with the document's members in file order, then the mark points, the project path and its creation time", () => {
    const store = storeWithMedia(10, [word("a", 0, 1)]);
    const text = autosavePayload(store.getState(), 1234);
    expect(text).not.toMatch(/\n/);
    expect(Object.keys(JSON.parse(text))).toEqual([
      "savedAt", "videoPath", "exportedAudioPath", "transcriptionModel", "words", "segments", "cutRanges", "muteRanges",
      "gainRanges", "speedRanges", "globalGainDb", "silenceTrimGroups", "timelineMarkers", "language", "zoomConfig",
      "additionalClips", "backgroundMusic", "markInTime", "markOutTime", "projectFilePath", "createdAt",
    ]);
    expect(JSON.parse(text).segments[0]).not.toHaveProperty("globalStartIndex");
  });

  it("holds the whole document as it is after each edit, also edits that keep most entries", () => {
    const store = storeWithEverything();
    const whole = () => {
      const state = store.getState();
      const members = AUTOSAVE_FIELDS.map((name) => [name, storedForm(name, state[name])]);
      return { savedAt: 1, ...Object.fromEntries(members), projectFilePath: state.projectFilePath, createdAt: state.createdAt };
    };
    const edits = [
      () => store.updateWordText(1, "here"),
      () => store.updateZoneBounds("cut", store.getState().cutRanges[0]!.id, 0.5, 1.2),
      () => store.undo(),
      () => store.setProjectFilePath("/p/Talk.ruro"),
      () => store.savedTo("/p/Talk.ruro", "2026-12-01T10:00:00.000Z"),
    ];
    for (const edit of [() => {}, ...edits]) {
      edit();
      expect(JSON.parse(autosavePayload(store.getState(), 1))).toEqual(whole());
    }
  });
});

describe("recovery", () => {
  it.each([
    [90_000, "Quillcut recovered a project from 2 minutes ago."],
    [20_000, "Quillcut recovered a project from 0 minutes ago."],
    [60_000, "Quillcut recovered a project from 1 minute ago."],
    [-300_000, "Quillcut recovered a project from 0 minutes ago."],
  ])("announces an autosave written %s ms before start", (age, message) => {
    const recovery = readRecovery(JSON.stringify({ savedAt: fixedNow() - age, videoPath: "/v.mp4" }), fixedNow());
    expect(recoveryMessage(recovery!.minutes)).toBe(message);
  });

  it.each([
    ["without savedAt", JSON.stringify({ videoPath: "/v.mp4" }), 0],
    ["with savedAt 0", JSON.stringify({ savedAt: 0 }), 0],
  ])("takes an autosave %s as 0 minutes old", (_case, text, minutes) => {
    expect(readRecovery(text, fixedNow())?.minutes).toBe(minutes);
  });

  it.each([
    ["nothing", null],
    ["text that is not JSON", "{{"],
    ["a payload loading would refuse", JSON.stringify({ segments: [{ id: 0 }] })],
  ])("ignores %s", (_case, text) => {
    expect(readRecovery(text, fixedNow())).toBeNull();
  });

  it("brings back the document, the mark points, zoom, clips and music", () => {
    const original = storeWithMedia(30, [word("a", 0, 1), word("b", 1, 2)]);
    original.addZone("cut", 0, 1);
    original.addTimelineMarker(5);
    original.setMarkInTime(3);
    original.setMarkOutTime(1);
    original.setExportedAudioPath("/out.wav");
    original.setZoomConfig({ enabled: true, panX: 0.2 });
    original.addAdditionalClip("/clip.mp4");
    original.setBackgroundMusic({ path: "/m.mp3", volumeDb: -10, duckingEnabled: false, duckingDb: 6, duckingAttackMs: 10, duckingReleaseMs: 200 });
    const recovery = readRecovery(autosavePayload(original.getState(), fixedNow()), fixedNow())!;
    const store = emptyStore();
    expect(recoverAutosave(store, recovery.payload)).toBe(0);
    const fields = ["videoPath", "words", "segments", "cutRanges", "timelineMarkers", "markInTime", "markOutTime", "exportedAudioPath", "zoomConfig", "additionalClips", "backgroundMusic"] as const;
    for (const field of fields) expect([field, store.getState()[field]]).toEqual([field, original.getState()[field]]);
    expect(store.getState().projectFilePath).toBeNull();
  });

  it.each([
    ["a saved project by its name, and restores its file", { projectFilePath: "/p/Interview.ruro" }, "“Interview”", "/p/Interview.ruro"],
    ["a document never saved by its media", { projectFilePath: null }, "“talk.mp4”", null],
  ])("names %s", (_case, members, named, projectFilePath) => {
    const text = JSON.stringify({ savedAt: fixedNow() - 60_000, videoPath: "/m/talk.mp4", words: [], ...members });
    const recovery = readRecovery(text, fixedNow())!;
    expect(recoveryMessage(recovery.minutes, recovery.name)).toBe(`Quillcut recovered ${named} from 1 minute ago.`);
    const store = emptyStore();
    recoverAutosave(store, recovery.payload);
    expect(store.getState().projectFilePath).toBe(projectFilePath);
  });
});

describe("which autosave is offered", () => {
  const saved = storeWithMedia(30, [word("a", 0, 1), word("b", 1, 2)]);
  saved.setProjectFilePath("/p/Talk.ruro");
  const savedAt = fixedNow();
  const project = (at: number) => {
    const parsed = parseProjectText(projectText(projectRecord(saved.getState(), new Date(at).toISOString())));
    if (!parsed.ok) throw new Error(parsed.error);
    return parsed.value;
  };
  const recovery = (edit: (store: EditorStore) => void) => {
    const store = storeWithMedia(30, [word("a", 0, 1), word("b", 1, 2)]);
    store.setProjectFilePath("/p/Talk.ruro");
    edit(store);
    return readRecovery(autosavePayload(store.getState(), savedAt), savedAt)!;
  };

  it.each([
    ["edits the saved project lacks", (s: EditorStore) => s.addZone("cut", 0, 1), project(savedAt - 60_000), null, true],
    ["the saved project's very document, written after the save", () => {}, project(savedAt - 60_000), null, false],
    ["edits a later save of the project already holds", (s: EditorStore) => s.addZone("cut", 0, 1), project(savedAt + 1), null, false],
    ["edits whose project file cannot be read", (s: EditorStore) => s.addZone("cut", 0, 1), null, null, true],
    ["edits of the media the page came back to", (s: EditorStore) => s.addZone("cut", 0, 1), null, "/media/talk.mp4", true],
    ["edits of other media than the page came back to", (s: EditorStore) => s.addZone("cut", 0, 1), null, "/media/other.wav", false],
  ])("with %s: %s", (_case, edit, savedProject, cameBackTo, offered) => {
    expect(recoveryApplies(recovery(edit), savedProject, cameBackTo)).toBe(offered);
  });
});

describe("autosave timer", () => {
  let writes: string[];
  let stop: () => void;
  let store: EditorStore;
  const write = async (text: string) => void writes.push(text);
  const remove = async () => void writes.push("removed");

  beforeEach(() => {
    vi.useFakeTimers();
    writes = [];
    store = emptyStore();
  });
  afterEach(() => {
    stop();
    vi.useRealTimers();
  });

  it.each([
    ["nothing but media", () => {}, 0],
    ["words", (s: EditorStore) => s.setTranscription({ words: [word("a", 0, 1)], segments: [], language: "en" }), 1],
    ["only a marker", (s: EditorStore) => s.addTimelineMarker(1), 1],
    ["only a zoom change", (s: EditorStore) => s.setZoomConfig({ zoomFactor: 2 }), 1],
    ["only an appended clip", (s: EditorStore) => s.addAdditionalClip("/c.mp4"), 1],
    ["only a mark point", (s: EditorStore) => s.setMarkInTime(2), 0],
  ])("with %s writes %s times once edits pause and then each minute", (_case, edit, count) => {
    stop = startAutosave(store, { write, remove }, fixedNow).stop;
    store.loadVideo("/v.mp4");
    store.setDuration(10);
    edit(store);
    vi.advanceTimersByTime(AUTOSAVE_SETTLE_MS);
    expect(writes.length).toBe(count);
    vi.advanceTimersByTime(AUTOSAVE_INTERVAL_MS * 3 - AUTOSAVE_SETTLE_MS);
    expect(writes.length).toBe(count * 4);
  });

  it("writes a burst of edits once, when it has paused, and nothing for playback", () => {
    stop = startAutosave(store, { write, remove }, fixedNow).stop;
    store.loadVideo("/v.mp4");
    store.setDuration(10);
    for (let i = 1; i <= 5; i++) {
      store.addTimelineMarker(i);
      vi.advanceTimersByTime(AUTOSAVE_SETTLE_MS - 1);
    }
    expect(writes).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(JSON.parse(writes[0]).timelineMarkers).toHaveLength(5);
    store.setCurrentTime(3);
    store.setIsPlaying(true);
    vi.advanceTimersByTime(AUTOSAVE_SETTLE_MS * 2);
    expect(writes).toHaveLength(1);
  });

  it("starts over when other media opens and stops when none is open", () => {
    stop = startAutosave(store, { write, remove }, fixedNow).stop;
    vi.advanceTimersByTime(AUTOSAVE_INTERVAL_MS * 2);
    store.loadVideo("/a.mp4");
    store.setDuration(10);
    store.addTimelineMarker(1);
    vi.advanceTimersByTime(AUTOSAVE_INTERVAL_MS - 1);
    expect(writes.map((text) => JSON.parse(text).videoPath)).toEqual(["/a.mp4"]);
    store.loadVideo("/b.mp4");
    store.setDuration(10);
    vi.advanceTimersByTime(AUTOSAVE_SETTLE_MS);
    store.addTimelineMarker(1);
    vi.advanceTimersByTime(AUTOSAVE_INTERVAL_MS - AUTOSAVE_SETTLE_MS - 1);
    expect(writes).toHaveLength(2);
    vi.advanceTimersByTime(1);
    expect(writes.map((text) => JSON.parse(text).videoPath)).toEqual(["/a.mp4", "/b.mp4", "/b.mp4"]);
    store.addTimelineMarker(2);
    store.reset();
    vi.advanceTimersByTime(AUTOSAVE_INTERVAL_MS * 5);
    expect(writes).toHaveLength(3);
  });

  it("once declined, removes the autosave after the write under way and writes the same document no more", async () => {
    let land = () => {};
    const slow = (text: string) => new Promise<void>((resolve) => (land = () => resolve(void writes.push(text))));
    const saver = startAutosave(store, { write: slow, remove }, fixedNow);
    stop = saver.stop;
    store.loadVideo("/v.mp4");
    store.setDuration(10);
    store.addTimelineMarker(1);
    vi.advanceTimersByTime(AUTOSAVE_SETTLE_MS);
    const declined = saver.decline();
    land();
    await declined;
    expect(writes.map((text) => (text === "removed" ? text : "written"))).toEqual(["written", "removed"]);
    vi.advanceTimersByTime(AUTOSAVE_INTERVAL_MS * 2);
    expect(writes).toHaveLength(2);
    store.addTimelineMarker(2);
    vi.advanceTimersByTime(AUTOSAVE_SETTLE_MS);
    land();
    await Promise.resolve();
    expect(writes).toHaveLength(3);
  });
});
