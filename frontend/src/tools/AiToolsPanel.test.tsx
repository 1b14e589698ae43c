import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { EditorStore } from "../core/editorStore";
import { evenWords, memoryStorage, storeWithMedia } from "../core/testFixtures";
import { PlaybackContext, type Playback } from "../playback/playbackContext";
import { EditorStoreContext } from "../core/editorContext";
import type { HostBridge } from "../platform/hostBridge";
import { click, render, type Rendered } from "../testing/render";
import { waitUntil } from "../testing/waiting";
import { messages } from "../ui/messages";
import { AiSettingsContext } from "./aiSettingsContext";
import { createAiSettingsStore } from "./aiSettingsStore";
import { AiToolsPanel } from "./AiToolsPanel";

let view: Rendered;
afterEach(() => {
  view?.unmount();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const json = (status: number, body: unknown) => new Response(JSON.stringify(body), { status });
const settle = () => act(async () => await new Promise((resolve) => setTimeout(resolve, 0)));
const text = () => view.container.textContent ?? "";

function mount(editor: EditorStore, answers: (() => Response | Promise<Response>)[] = []) {
  const fetchMock = vi.fn(async (_url: string, _init?: RequestInit) => answers.shift()!());
  vi.stubGlobal("fetch", fetchMock);
  const ai = createAiSettingsStore({ encryptString: async (d) => d, decryptString: async (e) => e }, memoryStorage());
  const playback = {
    media: { current: { paused: true } },
    engine: { seekTo: vi.fn(), togglePlay: vi.fn() },
  } as unknown as Playback;
  const reprocess = vi.fn();
  const openPanel = vi.fn();
  const tree = () => (
    <EditorStoreContext.Provider value={editor}>
      <AiSettingsContext.Provider value={ai}>
        <PlaybackContext.Provider value={playback}>
          <AiToolsPanel
            host={{} as HostBridge}
            openPanel={openPanel}
            reprocess={reprocess}
            transcriptionModel="base"
            setTranscriptionModel={() => {}}
          />
        </PlaybackContext.Provider>
      </AiSettingsContext.Provider>
    </EditorStoreContext.Provider>
  );
  view = render(tree());
  return { ai, playback, fetchMock, reprocess, openPanel, remount: () => (view.unmount(), (view = render(tree()))) };
}

const tab = (caption: string) => click([...view.container.querySelectorAll(".ai-tab")].find((t) => t.textContent?.includes(caption))!);

describe("AI tools panel", () => {
  it("says why every tool waits while there is no transcript", () => {
    mount(storeWithMedia(10));
    const checks: [string, string][] = [
      ["Filler Words", "Detect Filler Words"],
      ["Create Clips", "Find Best Clips"],
      ["Reprocess", "Reprocess Transcript"],
    ];
    for (const [caption, button] of checks) {
      tab(caption);
      expect(view.button(button)).toMatchObject({ disabled: true, title: "Transcribe a file first" });
    }
  });

  it("lists detected fillers, cuts them all with Apply All and hides the list", async () => {
    const editor = storeWithMedia(20, evenWords(10));
    const { fetchMock } = mount(editor, [
      () => json(200, { fillerWords: [{ index: 2, word: "um", reason: "hesitation" }, { index: 5, word: "uh", reason: "pause" }] }),
    ]);
    click(view.button("Detect Filler Words"));
    await settle();
    expect(fetchMock.mock.calls[0]![0]).toBe("http://127.0.0.1:8123/ai/filler-removal");
    expect(text()).toContain("Found 2 filler words");
    expect([...view.container.querySelectorAll(".ai-filler-row")].map((r) => r.textContent)).toEqual([
      '"um" — hesitation',
      '"uh" — pause',
    ]);
    click(view.button("Apply All"));
    expect(editor.getState().cutRanges.map((c) => c.start)).toEqual([5, 2]);
    expect(view.container.querySelector(".ai-filler-row")).toBeNull();
  });

  it("without a provider lists what was found offline and points to Settings instead of a connection error", async () => {
    const editor = storeWithMedia(20, evenWords(10));
    const { openPanel } = mount(editor, [
      () =>
        json(200, {
          fillerWords: [{ index: 4, word: "um", reason: "hesitation" }],
          providerUnavailable: "Could not reach Ollama at http://localhost:11434/api/chat: [Errno 111] Connection refused",
        }),
    ]);
    click(view.button("Detect Filler Words"));
    await settle();
    expect(view.container.querySelector(".ai-error")).toBeNull();
    const note = view.container.querySelector<HTMLElement>(".ai-provider-needed")!;
    expect(note.textContent).toContain('To also find "like" and "you know", set up a provider in Settings.');
    expect(note.title).toContain("Connection refused");
    click(view.button("Open Settings"));
    expect(openPanel).toHaveBeenCalledWith("settings");
    click(view.button("Apply All"));
    expect(editor.getState().cutRanges.map((c) => c.start)).toEqual([4]);
    expect(view.container.querySelector(".ai-provider-needed")).toBeNull();
  });

  it("says so when nothing was found and offers no Apply All", async () => {
    mount(storeWithMedia(20, evenWords(3)), [() => json(200, { fillerWords: [] })]);
    click(view.button("Detect Filler Words"));
    await settle();
    expect(text()).toContain("No filler words detected.");
    expect(() => view.button("Apply All")).toThrow();
  });

  it("shows a failure in both request tabs, where Retry runs that tab's request", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { ai, fetchMock } = mount(storeWithMedia(90, evenWords(60)), [
      () => json(502, { error: "Ollama error: model not found" }),
      () => json(200, { clips: [{ title: "Hook", startTime: 10, endTime: 45.5, reason: "strong start" }] }),
    ]);
    act(() => ai.setDefaultProvider("ollama"));
    click(view.button("Detect Filler Words"));
    await settle();
    expect(view.container.querySelector(".ai-error")?.textContent).toContain("Ollama error: model not found");
    tab("Create Clips");
    expect(view.container.querySelector(".ai-error")?.textContent).toContain("Ollama error: model not found");
    click(view.button("Retry"));
    await settle();
    expect(fetchMock.mock.calls[1]![0]).toBe("http://127.0.0.1:8123/ai/create-clip");
    expect(view.container.querySelector(".ai-error")).toBeNull();
    expect(view.container.querySelector(".ai-clip-card")?.textContent).toContain("Hook36sstrong start");
  });

  it("gets the local model ready first, showing its progress with a way to cancel, then finds the clips", async () => {
    const listing = (present: boolean) => json(200, { default: "Small", models: [{ name: "Small", repository: "r", size: "1 MB", note: "", present }] });
    const report = (stage: string, progress: number) => json(200, { model: "Small", stage, progress, error: "" });
    let downloading!: (response: Response) => void;
    const { fetchMock } = mount(storeWithMedia(90, evenWords(60)), [
      () => listing(false),
      () => json(200, { id: 7, attached: false }),
      () => report("downloading", 42.5),
      () => new Promise<Response>((resolve) => (downloading = resolve)),
      () => json(200, { clips: [{ title: "Hook", startTime: 10, endTime: 45.5, reason: "first choice" }] }),
    ]);
    tab("Create Clips");
    click(view.button("Find Best Clips"));
    await waitUntil(() => expect(view.container.querySelector(".ai-run")?.textContent).toContain("Downloading the local AI model (Small)... 42%"));
    expect(view.button("Cancel").title).toContain("Stop downloading the local AI model");
    await waitUntil(() => expect(fetchMock).toHaveBeenCalledTimes(4));
    downloading(report("done", 100));
    await waitUntil(() => expect(view.container.querySelector(".ai-clip-card")).not.toBeNull());
    const asked = fetchMock.mock.calls.map(([url]) => new URL(url).pathname);
    expect(asked).toEqual(["/ai/local-models", "/ai/local-models/jobs", "/ai/local-models/jobs/7", "/ai/local-models/jobs/7", "/ai/create-clip"]);
    expect(JSON.parse(fetchMock.mock.calls[4]![1]!.body as string).provider).toBe("local");
    expect(view.container.querySelector(".ai-clip-card")?.textContent).toContain("Hook36sfirst choice");
    expect(() => view.button("Cancel")).toThrow();
  });

  it("ends without clips or a failure when the user cancels getting the local model ready", async () => {
    let downloading!: (response: Response) => void;
    const { fetchMock } = mount(storeWithMedia(90, evenWords(60)), [
      () => json(200, { default: "Small", models: [{ name: "Small", repository: "r", size: "1 MB", note: "", present: false }] }),
      () => json(200, { id: 3, attached: true }),
      () => new Promise<Response>((resolve) => (downloading = resolve)),
      () => json(200, { stage: "cancelled" }),
    ]);
    tab("Create Clips");
    click(view.button("Find Best Clips"));
    await waitUntil(() => expect(fetchMock).toHaveBeenCalledTimes(3));
    click(view.button("Cancel"));
    downloading(json(200, { model: "Small", stage: "cancelled", progress: 10, error: "" }));
    await waitUntil(() => expect(view.container.querySelector<HTMLButtonElement>(".ai-run")!.disabled).toBe(false));
    expect(fetchMock.mock.calls.map(([url]) => new URL(url).pathname)).toEqual([
      "/ai/local-models", "/ai/local-models/jobs", "/ai/local-models/jobs/3", "/ai/local-models/jobs/3/cancel"]);
    expect(view.container.querySelector(".ai-error")).toBeNull();
    expect(view.container.querySelector<HTMLButtonElement>(".ai-run")!.disabled).toBe(false);
  });

  it("keeps showing a detection that outlives the panel, and its result when it ends", async () => {
    let answer!: (response: Response) => void;
    const { remount } = mount(storeWithMedia(20, evenWords(5)), [() => new Promise<Response>((resolve) => (answer = resolve))]);
    click(view.button("Detect Filler Words"));
    remount();
    const busy = view.container.querySelector<HTMLButtonElement>(".ai-run")!;
    expect(busy.disabled).toBe(true);
    expect(busy.textContent).toContain("Detecting filler words...");
    answer(json(200, { fillerWords: [{ index: 1, word: "w1", reason: "r" }] }));
    await settle();
    expect(text()).toContain("Found 1 filler words");
  });

  it("previews a clip from its start and exports it beside the media", async () => {
    const editor = storeWithMedia(90, evenWords(60));
    const { ai, playback, fetchMock } = mount(editor, [() => json(200, { output_path: "/media/Hook_clip.mp4" })]);
    act(() => ai.setClipSuggestions([{ title: "Hook", startTime: 12, endTime: 40, reason: "" }]));
    tab("Create Clips");
    click(view.button("Preview"));
    expect(editor.getState().currentTime).toBe(12);
    expect(playback.engine.seekTo).toHaveBeenCalledWith(12);
    expect(playback.engine.togglePlay).toHaveBeenCalled();
    click(view.button("Export"));
    await settle();
    expect(JSON.parse(fetchMock.mock.calls[0]![1]!.body as string).output_path).toBe("/media/Hook_clip.mp4");
    expect(messages.current()?.notice.text).toBe("Clip exported to: /media/Hook_clip.mp4");
    messages.answer(true);
  });

  it("runs the main view's reprocess flow from its tab", () => {
    const { reprocess } = mount(storeWithMedia(20, evenWords(3)));
    tab("Reprocess");
    click(view.button("Reprocess Transcript"));
    expect(reprocess).toHaveBeenCalledTimes(1);
  });
});
