import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { EditorStoreContext } from "../core/editorContext";
import type { EditorStore } from "../core/editorStore";
import { evenWords, memoryStorage, storeWithMedia } from "../core/testFixtures";
import type { HostBridge } from "../platform/hostBridge";
import { click, render, type Rendered } from "../testing/render";
import { waitUntil } from "../testing/waiting";
import { AiSettingsContext } from "./aiSettingsContext";
import { createAiSettingsStore } from "./aiSettingsStore";
import { MarkersPanelWithTitles } from "./ChapterTitleSuggestions";

let view: Rendered;
afterEach(() => {
  view?.unmount();
  vi.unstubAllGlobals();
});

const json = (status: number, body: unknown) => new Response(JSON.stringify(body), { status });

function mount(editor: EditorStore, answer: () => Response) {
  const fetchMock = vi.fn(async (_url: string, _init?: RequestInit) => answer());
  vi.stubGlobal("fetch", fetchMock);
  const ai = createAiSettingsStore({ encryptString: async (d) => d, decryptString: async (e) => e }, memoryStorage());
  ai.setDefaultProvider("openai");
  view = render(
    <EditorStoreContext.Provider value={editor}>
      <AiSettingsContext.Provider value={ai}>
        <MarkersPanelWithTitles host={{} as HostBridge} openPanel={() => {}} reprocess={() => {}} transcriptionModel="base" setTranscriptionModel={() => {}} />
      </AiSettingsContext.Provider>
    </EditorStoreContext.Provider>,
  );
  return fetchMock;
}

const labels = (editor: EditorStore) => editor.getState().timelineMarkers.map((m) => m.label);

describe("chapter title suggestions", () => {
  it("asks for each chapter's title from the start or its marker to the next one, and takes them in one undo step", async () => {
    const editor = storeWithMedia(90, evenWords(60));
    act(() => {
      editor.addTimelineMarker(20, "Marker", "#6366f1");
      editor.addTimelineMarker(50, "Second", "#6366f1");
      editor.addTimelineMarker(80, "Quiet", "#6366f1");
    });
    const fetchMock = mount(editor, () => json(200, { titles: ["The hook", "The lesson", null] }));
    click(view.button("Suggest chapter titles"));
    await waitUntil(() => expect(view.container.querySelector('[aria-label="Suggested chapter titles"]')).not.toBeNull());
    const [url, init] = fetchMock.mock.calls[0]!;
    expect(new URL(url).pathname).toBe("/ai/chapter-titles");
    const sent = JSON.parse(init!.body as string);
    expect(sent.chapters).toEqual([{ start: 0, end: 50 }, { start: 50, end: 80 }, { start: 80, end: 90 }]);
    expect(sent).toMatchObject({ provider: "openai", model: "gpt-4o" });
    expect(view.container.querySelector('[aria-label="Suggested chapter titles"]')?.textContent).toBe("20.00sThe hook50.00sThe lesson");

    click(view.button("Use these titles"));
    expect(labels(editor)).toEqual(["The hook", "The lesson", "Quiet"]);
    expect(view.container.querySelector('[aria-label="Suggested chapter titles"]')).toBeNull();
    act(() => editor.undo());
    expect(labels(editor)).toEqual(["Marker", "Second", "Quiet"]);
  });

  it("keeps the titles on Dismiss, shows a failure with Retry, and waits for a transcript", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const editor = storeWithMedia(90, evenWords(60));
    act(() => void editor.addTimelineMarker(20, "Marker", "#6366f1"));
    let reply = () => json(502, { error: "The AI model answered twice in a form that could not be used" });
    mount(editor, () => reply());
    click(view.button("Suggest chapter titles"));
    await waitUntil(() => expect(view.container.querySelector(".ai-error")?.textContent).toContain("answered twice"));
    reply = () => json(200, { titles: ["Welcome"] });
    click(view.button("Retry"));
    await waitUntil(() => expect(view.button("Dismiss")).toBeTruthy());
    click(view.button("Dismiss"));
    expect(labels(editor)).toEqual(["Marker"]);

    view.unmount();
    const silent = storeWithMedia(90);
    act(() => void silent.addTimelineMarker(20, "Marker", "#6366f1"));
    mount(silent, () => json(200, { titles: [] }));
    expect(view.button("Suggest chapter titles").disabled).toBe(true);
    expect(view.button("Suggest chapter titles").title).toBe("Transcribe a file first");
  });
});
