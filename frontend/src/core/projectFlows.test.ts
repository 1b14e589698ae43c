import { describe, expect, it } from "vitest";
import { hasUnsavedChanges, liveSnapshotReader } from "./documentSnapshot";
import type { EditorStore } from "./editorStore";
import { droppedZonesMessage, loadProjectFile, quickSave, saveProject, saveProjectTo } from "./projectFlows";
import { LAST_MEDIA_PATH_KEY, rememberMediaPath, reopenRememberedMedia } from "./rememberedMedia";
import { autosavePayload, recoverAutosave } from "./autosave";
import { emptyStore, loadable, memoryStorage, storeWithMedia, word } from "./testFixtures";

/** The host's file access and dialogs over files held in memory. */
function fakeHost(files: Record<string, string> = {}, chosenPath: string | null = "/chosen/project") {
  const dialogs: unknown[] = [];
  return {
    files,
    dialogs,
    readFile: async (path: string) => {
      if (!(path in files)) throw new Error(`No such file: ${path}`);
      return files[path];
    },
    writeFile: async (path: string, text: string) => {
      if (path.startsWith("/readonly/")) throw new Error("Permission denied");
      files[path] = text;
      return true as const;
    },
    saveProject: async () => chosenPath,
    saveFile: async (options?: unknown) => (dialogs.push(options), chosenPath),
  };
}

function editedStore(): EditorStore {
  const store = storeWithMedia(30, [word("a", 0, 1), word("b", 1, 2)]);
  store.addZone("cut", 0, 1);
  return store;
}

describe("loading a project file", () => {
  it("makes the path the project's and takes the file as saved", async () => {
    const host = fakeHost();
    await saveProjectTo(editedStore(), host, "/p/Interview.ruro");
    const store = emptyStore();
    const result = await loadProjectFile(store, host, "/p/Interview.ruro");
    expect(result).toMatchObject({ ok: true, value: { projectName: "Interview", droppedZones: 0 } });
    const live = liveSnapshotReader()(store.getState());
    expect([store.getState().projectFilePath, hasUnsavedChanges(live, result.ok ? result.value.savedSnapshot : null)]).toEqual(["/p/Interview.ruro", false]);
  });

  it("counts a project that lost invalid zones as changed", async () => {
    const host = fakeHost({ "/p/a.ruro": JSON.stringify({ videoPath: "/v.mp4", cutRanges: [{ id: "c", start: 1, end: 1.005 }, { id: "d", start: 1, end: 1.001 }] }) });
    const store = emptyStore();
    const result = await loadProjectFile(store, host, "/p/a.ruro");
    if (!result.ok) throw new Error(result.error);
    expect(droppedZonesMessage(result.value.droppedZones)).toBe("2 invalid zones were removed from the loaded project.");
    expect(hasUnsavedChanges(liveSnapshotReader()(store.getState()), result.value.savedSnapshot)).toBe(true);
  });

  it.each([
    ["an unreadable file", "/p/missing.ruro", /No such file/],
    ["invalid JSON", "/p/broken.ruro", /not valid JSON/],
    ["a segment without words", "/p/segment.ruro", /segments\[0\]\.start must be a time/],
  ])("leaves the document and its path alone for %s", async (_case, path, error) => {
    const host = fakeHost({ "/p/broken.ruro": "{", "/p/segment.ruro": JSON.stringify({ videoPath: "/x.mp4", segments: [{ id: 0 }] }) });
    const store = editedStore();
    store.setProjectFilePath("/p/current.ruro");
    const before = store.getState();
    const result = await loadProjectFile(store, host, path);
    expect(result.ok ? "loaded" : result.error).toMatch(error);
    expect(store.getState()).toBe(before);
  });
});

describe("saving", () => {
  it("appends the extension, writes two-space JSON and makes the path the project's", async () => {
    const host = fakeHost();
    const store = editedStore();
    const outcome = await saveProjectTo(store, host, "/x/interview");
    expect(outcome).toMatchObject({ status: "saved", path: "/x/interview.ruro" });
    expect(host.files["/x/interview.ruro"]).toMatch(/^\{\n {2}"version": 1,\n {2}"videoPath"/);
    expect(store.getState().projectFilePath).toBe("/x/interview.ruro");
    const live = liveSnapshotReader()(store.getState());
    expect(hasUnsavedChanges(live, outcome.status === "saved" ? outcome.savedSnapshot : null)).toBe(false);
  });

  it.each([
    ["a write that fails", editedStore, "/readonly/a", { status: "failed", error: "Permission denied" }],
    ["no media", emptyStore, "/x/a", { status: "failed", error: "No video loaded" }],
  ])("reports %s and keeps the project path", async (_case, makeStore, path, outcome) => {
    const store = makeStore();
    expect(await saveProjectTo(store, fakeHost(), path)).toEqual(outcome);
    expect(store.getState().projectFilePath).toBeNull();
  });

  it("saves to the project's own path, or asks first and writes nothing when the dialog is cancelled", async () => {
    const store = editedStore();
    expect(await saveProject(store, fakeHost({}, null))).toEqual({ status: "cancelled" });
    const host = fakeHost();
    await saveProject(store, host);
    await saveProject(store, fakeHost({}, "/elsewhere"));
    expect([Object.keys(host.files), store.getState().projectFilePath]).toEqual([["/chosen/project.ruro"], "/chosen/project.ruro"]);
  });
});

describe("a project's creation time", () => {
  const stamps = (text: string) => {
    const { createdAt, modifiedAt } = JSON.parse(text);
    return [createdAt, modifiedAt];
  };

  it("is its first save's, through later saves, a reopening and a recovered autosave", async () => {
    let now = Date.parse("2026-12-01T10:00:00.000Z");
    const store = storeWithMedia(30, [word("a", 0, 1)], () => now);
    const host = fakeHost();
    await saveProjectTo(store, host, "/p/show.ruro");
    now = Date.parse("2026-12-02T10:00:00.000Z");
    await saveProjectTo(store, host, "/p/show.ruro");
    expect(stamps(host.files["/p/show.ruro"])).toEqual(["2026-12-01T10:00:00.000Z", "2026-12-02T10:00:00.000Z"]);

    const reopened = emptyStore(() => now);
    await loadProjectFile(reopened, host, "/p/show.ruro");
    recoverAutosave(reopened, loadable(JSON.parse(autosavePayload(reopened.getState(), now))));
    now = Date.parse("2026-12-03T10:00:00.000Z");
    await saveProjectTo(reopened, host, "/p/other.ruro");
    expect(stamps(host.files["/p/other.ruro"])).toEqual(["2026-12-01T10:00:00.000Z", "2026-12-03T10:00:00.000Z"]);
  });

  it("starts afresh with new media", async () => {
    const store = storeWithMedia(30, [word("a", 0, 1)]);
    await saveProjectTo(store, fakeHost(), "/p/show.ruro");
    store.loadVideo("/media/next.mp4");
    expect(store.getState().createdAt).toBeNull();
  });
});

describe("quick save", () => {
  it("proposes the media path with the project extension and then reuses the chosen path", async () => {
    const host = fakeHost({}, "/media/talk");
    const store = editedStore();
    expect(await quickSave(store, host)).toMatchObject({ status: "saved", path: "/media/talk.ruro" });
    expect(host.dialogs).toEqual([{ defaultPath: "/media/talk.ruro", filters: [{ name: "Quillcut Project", extensions: ["ruro"] }] }]);
    await quickSave(store, host);
    expect(host.dialogs).toHaveLength(1);
  });

  it.each([
    ["without media", emptyStore],
    ["without words", () => storeWithMedia(30)],
  ])("does nothing %s", async (_case, makeStore) => {
    const host = fakeHost();
    expect(await quickSave(makeStore(), host)).toEqual({ status: "skipped" });
    expect(host.dialogs).toEqual([]);
  });
});

describe("unsaved changes", () => {
  it("counts markers, zoom, clips and music, but not the mark points or playback", async () => {
    const host = fakeHost();
    const store = editedStore();
    const outcome = await saveProjectTo(store, host, "/p/a");
    const saved = outcome.status === "saved" ? outcome.savedSnapshot : null;
    const read = liveSnapshotReader();
    const changed = () => hasUnsavedChanges(read(store.getState()), saved);
    store.setMarkInTime(1);
    store.setCurrentTime(5);
    store.setSelectedWordIndices([1]);
    expect(changed()).toBe(false);
    store.addTimelineMarker(2);
    expect(changed()).toBe(true);
    store.undo();
    expect(changed()).toBe(false);
    store.setZoomConfig({ panY: 0.5 });
    expect(changed()).toBe(true);
  });

  it("has none without media and has them for freshly opened media", () => {
    const store = emptyStore();
    const read = liveSnapshotReader();
    expect(hasUnsavedChanges(read(store.getState()), null)).toBe(false);
    store.loadVideo("/v.mp4");
    expect(hasUnsavedChanges(read(store.getState()), null)).toBe(true);
  });
});

describe("remembered media path", () => {
  it("follows the open media and reopens it after a reload, but not after New Project", () => {
    const session = memoryStorage();
    const store = emptyStore();
    const stop = rememberMediaPath(store, session);
    store.loadVideo("/media/a.mp4");
    expect(session.getItem(LAST_MEDIA_PATH_KEY)).toBe("/media/a.mp4");
    const reloaded = emptyStore();
    reopenRememberedMedia(reloaded, session);
    expect(reloaded.getState().videoPath).toBe("/media/a.mp4");
    store.reset();
    stop();
    const afterNewProject = emptyStore();
    reopenRememberedMedia(afterNewProject, session);
    expect(afterNewProject.getState().videoPath).toBeNull();
  });
});
