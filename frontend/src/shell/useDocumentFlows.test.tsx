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
    readAutosave: vi.fn(async () => null),
    writeAutosave: vi.fn(async () => null),
    deleteAutosave: vi.fn(async () => null),
    setWindowTitle: vi.fn(async (_title: string) => undefined),
    quitApp: vi.fn(async () => undefined),
    noteRecentProject: vi.fn(async () => []),
    getVideoInfo: vi.fn(probe),
    saveProject: vi.fn(async () => "/p/Interview.ruro"),
    writeFile: vi.fn(async () => true as const),
  };
}

/** Mounts the flows the way the main view does and hands them to the test. */
function mount(store: EditorStore, host: ReturnType<typeof fakeHost>) {
  const tell = vi.fn(async () => undefined);
  const runner = { run: vi.fn(async () => undefined) } as unknown as TranscriptionRunner;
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
    expect(title()).toBe("Untitled • — Quillcut");
    act(() => store.setTranscription({ words: evenWords(2), segments: [], language: "en" }));
    await act(async () => void (await flows().flows.saveAs()));
    expect(title()).toBe("Interview — Quillcut");
    act(() => store.addZone("cut", 0, 1));
    expect(title()).toBe("Interview • — Quillcut");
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
    expect(runner.run).not.toHaveBeenCalled();
    expect(requestClose()).toBe(true);
    expect(flows().dialogs).toEqual([]);
    expect(host.quitApp).toHaveBeenCalledTimes(1);
  });
});
