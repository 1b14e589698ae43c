import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { EditorStoreContext, useEditorStore } from "../core/editorContext";
import type { EditorStore } from "../core/editorStore";
import { parseProjectText, projectRecord, projectText } from "../core/projectFile";
import { storeWithMedia } from "../core/testFixtures";
import { render, type Rendered } from "../testing/render";
import { monoWav } from "../testing/wav";
import { useWaveform } from "./useWaveform";

let shown: ReturnType<typeof useWaveform>;
function Probe() {
  shown = useWaveform(useEditorStore());
  return null;
}

let view: Rendered;
afterEach(() => {
  view.unmount();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

async function mount(store: EditorStore, ...answers: (() => Response)[]) {
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
  const fetch = vi.fn(async () => (answers.length > 1 ? answers.shift()! : answers[0]!)());
  vi.stubGlobal("fetch", fetch);
  view = render(
    <EditorStoreContext.Provider value={store}>
      <Probe />
    </EditorStoreContext.Provider>,
  );
  await settle();
  return fetch;
}

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

describe("the timeline's waveform", () => {
  it("is kept in the store and fetched again when loading a project of the same media empties it", async () => {
    const store = storeWithMedia(30);
    const fetch = await mount(store, () => new Response(monoWav([0, 0, 0, 0])));
    expect(store.getState().waveform?.sampleRate).toBe(8000);
    expect(shown.waveform).toBe(store.getState().waveform);

    const project = parseProjectText(projectText(projectRecord(store.getState(), "t")));
    if (!project.ok) throw new Error(project.error);
    act(() => void store.loadProject(project.value));
    await settle();
    expect(fetch).toHaveBeenCalledTimes(2);
    expect(store.getState().waveform?.sampleRate).toBe(8000);
  });

  it("shows a failure until Retry, which fetches again", async () => {
    const store = storeWithMedia(30);
    const fetch = await mount(
      store,
      () => new Response("no", { status: 500, statusText: "Internal Server Error" }),
      () => new Response(monoWav([0, 0, 0, 0])),
    );
    expect(shown.failure?.text).toBeTruthy();
    act(() => shown.retry());
    expect(shown.failure).toBeNull();
    await settle();
    expect(fetch).toHaveBeenCalledTimes(2);
    expect(store.getState().waveform).not.toBeNull();
  });
});
