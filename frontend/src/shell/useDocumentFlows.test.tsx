import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { EditorStore } from "../core/editorStore";
import { emptyStore, evenWords, memoryStorage, storeWithMedia } from "../core/testFixtures";
import type { TranscriptionRunner } from "../core/transcriptionRun";
import type { HostBridge } from "../platform/hostBridge";
import { render, type Rendered } from "../testing/render";
import { CLOSE_REQUEST_EVENT, useDocumentFlows } from "./useDocumentFlows";

let view: Rendered | undefined;
afterEach(() => view?.unmount());

function fakeHost(probe: () => Promise<{ codec: string }> = async () => ({ codec: "h264" })) {
  return {
    readAutosave: vi.fn(async (): Promise<string | null> => null),
    readFile: vi.fn(async (_path: string): Promise<string> => Promise.reject(new Error("no such file"))),
    openFile: vi.fn(async () => "/m/next.wav"),
    writeAutosave: vi.fn(async () => null),
    deleteAutosave: vi.fn(async () => null),
    setWindowTitle: vi.fn(async (_title: string) => undefined),
    quitApp: vi.fn(async () => undefined),
    noteRecentProject: vi.fn(async () => []),
    getVideoInfo: vi.fn(probe),
    saveProject: vi.fn(async () => "/p/Interview.ruro"),
    saveFile: vi.fn(async () => "/p/Quick"),
    writeFile: vi.fn(async () => true as const),
  };
}

/** Mounts the flows the way the main view does and hands them to the test. */
function mount(store: EditorStore, host: ReturnType<typeof fakeHost>, rejoined: string | null = null) {
  const tell = vi.fn(async () => undefined);
  const runner = {
    run: vi.fn(async () => undefined),
    open: vi.fn(async () => undefined),
    rejoin: vi.fn(async () => rejoined),
  } as unknown as TranscriptionRunner;
  const seen: { flows?: ReturnType<typeof useDocumentFlows> } = {};
  function Harness() {
    seen.flows = useDocumentFlows(
      { store, host: host as unknown as HostBridge, runner, tell, session: memoryStorage() },
      "base",
    );
    return null;
  }
  view = render(<Harness />);
  return { flows: () => seen.flows!, tell, runner };
}

const settle = () => act(async () => await new Promise((resolve) => setTimeout(resolve, 0)));

/** Asks to close as the host does: answers whether the page took the request over. */
const requestClose = () => {
  let event!: Event;
  act(() => {
    event = new Event(CLOSE_REQUEST_EVENT, { cancelable: true });
    window.dispatchEvent(event);
  });
  return event.defaultPrevented;
};

describe("closing the window", () => {
  it("asks first with unsaved changes: Cancel keeps the window, Don't Save closes it", async () => {
    const host = fakeHost();
    const { flows } = mount(storeWithMedia(10, evenWords(3)), host);
    expect(requestClose()).toBe(true);
    expect(flows().dialogs).toEqual([{ kind: "unsaved" }]);
    act(() => flows().unsavedChoice.cancel());
    expect(host.quitApp).not.toHaveBeenCalled();

    requestClose();
    act(() => flows().unsavedChoice.discard());
    expect(host.quitApp).toHaveBeenCalledTimes(1);
  });

  it("saves first when asked to, then closes; without changes it closes at once", async () => {
    const host = fakeHost();
    const { flows } = mount(storeWithMedia(10, evenWords(3)), host);
    requestClose();
    await act(async () => await flows().unsavedChoice.save());
    expect(host.writeFile).toHaveBeenCalledWith("/p/Interview.ruro", expect.any(String));
    expect(host.quitApp).toHaveBeenCalledTimes(1);

    requestClose();
    expect(host.quitApp).toHaveBeenCalledTimes(2);
    expect(flows().dialogs).toEqual([]);
  });
});

describe("window title", () => {
  it("names the project and marks unsaved changes", async () => {
    const host = fakeHost();
    const store = emptyStore();
    const { flows } = mount(store, host);
    const title = () => host.setWindowTitle.mock.calls.at(-1)?.[0];
    expect(title()).toBe("Quillcut");
    act(() => {
      store.loadVideo("/m/talk.mp4");
      store.setDuration(10);
    });
    // Media with nothing made of it yet is no change worth saving.
    expect(title()).toBe("Untitled — Quillcut");
    act(() => store.setTranscription({ words: evenWords(2), segments: [], language: "en" }));
    expect(title()).toBe("Untitled • — Quillcut");
    await act(async () => void (await flows().flows.saveAs()));
    expect(title()).toBe("Interview — Quillcut");
    act(() => store.addZone("cut", 0, 1));
    expect(title()).toBe("Interview • — Quillcut");
  });

  it("names the project after the save shortcut's first save too", async () => {
    const host = fakeHost();
    const store = storeWithMedia(10, evenWords(3));
    const { flows } = mount(store, host);
    await act(async () => void (await flows().flows.quickSave()));
    expect(host.setWindowTitle.mock.calls.at(-1)?.[0]).toBe("Quick — Quillcut");
  });
});

describe("opening a file that is not media", () => {
  it("tells so in a sentence and loads nothing, so the next open asks nothing", async () => {
    const host = fakeHost(async () => Promise.reject(new Error("Python script failed: /m/notes.mp4: Invalid data found")));
    const store = emptyStore();
    const { flows, tell, runner } = mount(store, host);
    act(() => void flows().flows.openPath("/m/notes.mp4"));
    await settle();
    expect(tell).toHaveBeenCalledWith({
      title: "Cannot open this file",
      text: "This file has no audio or video Quillcut can read.",
      details: "/m/notes.mp4\n/m/notes.mp4: Invalid data found",
    });
    expect(store.getState().videoPath).toBeNull();
    expect(runner.open).not.toHaveBeenCalled();
    expect(requestClose()).toBe(true);
    expect(flows().dialogs).toEqual([]);
    expect(host.quitApp).toHaveBeenCalledTimes(1);
  });
});

describe("the unsaved-changes guard before opening a file", () => {
  it.each([
    ["an empty Untitled project", () => {}, false],
    ["words", (s: EditorStore) => s.setTranscription({ words: evenWords(2), segments: [], language: "en" }), true],
    ["a cut", (s: EditorStore) => s.addZone("cut", 0, 1), true],
  ])("with %s asks: %s", async (_case, edit, asks) => {
    const host = fakeHost();
    const store = storeWithMedia(10);
    edit(store);
    const { flows, runner } = mount(store, host);
    await act(async () => void flows().flows.openFile());
    await settle();
    expect(flows().dialogs).toEqual(asks ? [{ kind: "unsaved" }] : []);
    expect(runner.open).toHaveBeenCalledTimes(asks ? 0 : 1);
  });

  it("Don't Save gives up the autosave of the work left", async () => {
    const host = fakeHost();
    const { flows, runner } = mount(storeWithMedia(10, evenWords(3)), host);
    await act(async () => void flows().flows.openFile());
    await act(async () => flows().unsavedChoice.discard());
    await settle();
    expect(host.deleteAutosave).toHaveBeenCalledTimes(1);
    expect(runner.open).toHaveBeenCalledWith("/m/next.wav", "base");
  });
});

describe("recovery at start", () => {
  const autosaveOf = (videoPath: string) =>
    JSON.stringify({ savedAt: Date.now() - 60_000, videoPath, words: evenWords(2), segments: [], projectFilePath: null });

  it.each([
    ["after a fresh start", null, true],
    ["when the page came back to the same media's transcription", "/m/a.wav", true],
    ["when the page came back to another file's transcription", "/m/b.wav", false],
  ])("offers the autosave %s: %s", async (_case, rejoined, offered) => {
    const host = fakeHost();
    host.readAutosave.mockResolvedValue(autosaveOf("/m/a.wav"));
    const { flows } = mount(emptyStore(), host, rejoined);
    await settle();
    expect(flows().dialogs.map((d) => d.kind)).toEqual(offered ? ["recovery"] : []);
  });
});
