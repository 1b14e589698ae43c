import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { EditorStore } from "../core/editorStore";
import { evenWords, storeWithMedia } from "../core/testFixtures";
import { EditorStoreContext } from "../core/editorContext";
import type { HostBridge } from "../platform/hostBridge";
import type { PanelProps } from "../ui/panels";
import { click, render, type Rendered } from "../testing/render";
import { typeInto } from "../testing/typing";
import { waitUntil } from "../testing/waiting";
import { ExportPanel } from "./ExportPanel";

let view: Rendered;
afterEach(() => {
  view?.unmount();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const AVAILABLE = async () => ({ available: true, reason: null });

function mount(store: EditorStore, host: Partial<HostBridge>) {
  const props = { host: { backgroundRemoval: AVAILABLE, ...host } as HostBridge } as PanelProps;
  view = render(
    <EditorStoreContext.Provider value={store}>
      <ExportPanel {...props} />
    </EditorStoreContext.Provider>,
  );
}

/**
 * The service: asked how fast mode would export, it answers `decision` (the panel asks on its own
 * while fast mode is chosen); every other request goes to `rest`, which the test inspects.
 */
function stubService(rest: (url: string, init?: RequestInit) => unknown, decision: object = { stream_copy: true, reasons: [] }) {
  const answer = (body: object) => new Response(JSON.stringify(body), { status: 200 });
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string, init?: RequestInit) => (url.endsWith("/export/method") ? answer(decision) : rest(url, init))),
  );
}

const settle = () => act(async () => await new Promise((resolve) => setTimeout(resolve, 0)));
const errorBox = () => view.container.querySelector(".panel-error")?.firstChild?.textContent ?? null;
const errorDetails = () => view.container.querySelector(".panel-error pre")?.textContent ?? null;
const labels = (select: string) =>
  [...view.container.querySelectorAll<HTMLSelectElement>(`select[aria-label="${select}"] option`)].map((o) => o.textContent);

describe("video export", () => {
  const NOT_WRITTEN = "The export could not be written. Check the output folder and the options, then try again.";
  it.each([
    ["a JSON detail", new Response(JSON.stringify({ detail: "disk full" }), { status: 507, statusText: "Insufficient Storage" }), NOT_WRITTEN, "Export failed: disk full"],
    ["no JSON body", new Response("oops", { status: 500, statusText: "Internal Server Error" }), NOT_WRITTEN, "Export failed: Internal Server Error"],
    ["an unreachable service", new TypeError("Load failed"), "The processing service could not be reached. Wait until it is back, then export again.", "Load failed"],
  ])("shows the failure with %s in the red box, its reason behind Details, and ends the run", async (_, answer, text, details) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    stubService(vi.fn(async () => (answer instanceof Error ? Promise.reject(answer) : answer)));
    const store = storeWithMedia(10, evenWords(5));
    mount(store, { saveFile: async () => "/out/talk_edited.mp4" });
    click(view.button("Export Video"));
    await settle();
    expect(errorBox()).toBe(text);
    expect(errorDetails()).toBe(details);
    expect(store.getState().isExporting).toBe(false);
  });

  it("posts the edit to the service, asks for the proposed path, and clears an earlier error", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const fetchMock = vi
      .fn()
      .mockResolvedValueOnce(new Response("{}", { status: 500, statusText: "Boom" }))
      .mockResolvedValue(new Response("{}", { status: 200 }));
    stubService(fetchMock);
    const saveFile = vi.fn(async () => "/out/x.mp4");
    const store = storeWithMedia(10, evenWords(5));
    mount(store, { saveFile });
    click(view.button("Export Video"));
    await settle();
    expect(errorDetails()).toBe("Export failed: Boom");
    click(view.button("Export Video"));
    await settle();
    expect(errorBox()).toBeNull();
    expect(saveFile).toHaveBeenCalledWith({ defaultPath: "/media/talk_edited.mp4", filters: [{ name: "MP4", extensions: ["mp4"] }], kind: "export" });
    const [url, init] = fetchMock.mock.calls[1];
    expect(url).toBe("http://127.0.0.1:8123/export");
    expect(JSON.parse(init.body)).toMatchObject({ input_path: "/media/talk.mp4", output_path: "/out/x.mp4", mode: "fast" });
    expect(store.getState()).toMatchObject({ isExporting: false, exportProgress: 100 });
  });

  it("sends nothing when no output path is chosen", async () => {
    const fetchMock = vi.fn();
    stubService(fetchMock);
    mount(storeWithMedia(10, evenWords(5)), { saveFile: async () => null });
    click(view.button("Export Video"));
    await settle();
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it("offers WAV and no background removal for audio media", () => {
    const store = storeWithMedia(10, evenWords(5));
    store.loadVideo("/m/voice.MP3");
    mount(store, {});
    expect(labels("Format")).toContain("WAV (Uncompressed)");
    expect(view.container.textContent).not.toContain("Remove background");
    view.unmount();

    mount(storeWithMedia(10, evenWords(5)), {});
    expect(labels("Format")).not.toContain("WAV (Uncompressed)");
  });

  it("says in fast mode whether the service will copy the streams or must re-encode, and why", async () => {
    const asked: unknown[] = [];
    vi.stubGlobal(
      "fetch",
      vi.fn(async (url: string, init: RequestInit) => {
        const body = JSON.parse(init.body as string);
        asked.push([url, body.mode, body.keep_segments.length]);
        const cut = body.keep_segments.length > 1;
        return new Response(JSON.stringify({ stream_copy: !cut, reasons: cut ? ["cuts"] : [] }));
      }),
    );
    const store = storeWithMedia(10, evenWords(5));
    mount(store, {});
    const note = () => view.container.textContent ?? "";
    await waitUntil(() => expect(note()).toContain("Fast mode copies the streams: no quality loss, exports in seconds."));
    act(() => store.addZone("cut", 1, 2));
    await waitUntil(() => expect(note()).toContain("This edit must be re-encoded for its cuts, so fast mode takes as long as Re-encode."));
    expect(asked).toEqual([
      ["http://127.0.0.1:8123/export/method", "fast", 1],
      ["http://127.0.0.1:8123/export/method", "fast", 2],
    ]);
    click([...view.container.querySelectorAll(".export-mode")].find((b) => b.textContent?.startsWith("Re-encode"))!);
    expect(note()).not.toContain("fast mode");
  });

  it("shows an export waiting for another with its place in line at 0 %", () => {
    const store = storeWithMedia(10, evenWords(5));
    store.setExporting(true, 0, 2);
    mount(store, {});
    const status = view.container.querySelector('[role="status"]')!;
    expect(status.textContent).toContain("Waiting for another export… (2nd in line)0%");
    act(() => store.setExporting(true, 12.4));
    expect(status.textContent).toContain("Exporting...12%");
  });

  it("ends with the output's path, length and size, and opens its folder or plays it through the host", async () => {
    stubService(async () => new Response(JSON.stringify({ output_path: "/out/talk edited.mp4", duration: 83.4, size_bytes: 12_345_678 })));
    const showInFolder = vi.fn(async () => undefined);
    const openWithDefaultApp = vi.fn(async () => Promise.reject(new Error("Cannot open /out/talk edited.mp4: xdg-open is not installed")));
    mount(storeWithMedia(10, evenWords(5)), { saveFile: async () => "/out/talk edited.mp4", showInFolder, openWithDefaultApp });
    click(view.button("Export Video"));
    await settle();
    const finished = view.container.querySelector(".export-finished")!;
    expect(finished.textContent).toContain("Export finished/out/talk edited.mp41:23 long · 12 MB");
    click(view.button("Show in Folder"));
    expect(showInFolder).toHaveBeenCalledWith("/out/talk edited.mp4");
    click(view.button("Play"));
    await settle();
    expect(openWithDefaultApp).toHaveBeenCalledWith("/out/talk edited.mp4");
    expect(errorBox()).toBe("The file could not be played. Open it from your file manager instead.");
    expect(errorDetails()).toBe("Cannot open /out/talk edited.mp4: xdg-open is not installed");
  });
});

const removeBackground = () => view.container.querySelector<HTMLInputElement>('label[title^="Remove or replace"] input')!;

describe("background replacement", () => {
  it("is offered only once the host says it can run here, and otherwise says why", async () => {
    const reason = "Background removal needs MediaPipe, which is not installed (pip install mediapipe==0.10.21)";
    const fetchMock = vi.fn(async () => new Response("{}", { status: 200 }));
    stubService(fetchMock);
    mount(storeWithMedia(10, evenWords(5)), { saveFile: async () => "/out/x.mp4", backgroundRemoval: async () => ({ available: false, reason }) });
    expect(removeBackground().disabled).toBe(true);
    await settle();
    expect([removeBackground().disabled, view.container.querySelector('label[title^="Remove or replace"]')!.textContent]).toEqual([
      true,
      `Remove background${reason}`,
    ]);
    click(view.button("Export Video"));
    await settle();
    expect(JSON.parse((fetchMock.mock.calls[0] as unknown as [string, RequestInit])[1].body as string).remove_background).toBeFalsy();
  });

  it.each([
    ["color", false, "#00FF00", ""],
    ["image", true, "/pics/beach.png", "/pics/beach.png"],
  ])("with %s sends the value the user gave, not what the field shows", async (replacement, pick, shown, sent) => {
    const fetchMock = vi.fn(async () => new Response("{}", { status: 200 }));
    stubService(fetchMock);
    const openFile = vi.fn(async () => "/pics/beach.png");
    mount(storeWithMedia(10, evenWords(5)), { saveFile: async () => "/out/x.mp4", openFile });
    await settle();
    act(() => removeBackground().click());
    typeInto(view.container.querySelector<HTMLSelectElement>('select[aria-label="Background replacement"]')!, replacement);
    if (pick) {
      click(view.button("Choose Image…"));
      await settle();
    }
    const field = view.container.querySelector<HTMLInputElement>('input[aria-label^="Background"]')!;
    expect(field.value).toBe(shown);
    click(view.button("Export Video"));
    await settle();
    const body = JSON.parse((fetchMock.mock.calls[0] as unknown as [string, RequestInit])[1].body as string);
    expect(body).toMatchObject({ remove_background: true, background_replacement: replacement, background_replacement_value: sent });
  });
});

describe("transcript export", () => {
  it("writes the kept words through the host, and shows a failed write in the red box", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const store = storeWithMedia(10, evenWords(4));
    store.addZone("cut", 0.9, 2.9);
    const writeFile = vi.fn().mockResolvedValueOnce(true).mockRejectedValueOnce(new Error("Permission denied"));
    mount(store, { saveFile: async () => "/out/t.txt", writeFile });
    click(view.button("Export"));
    await settle();
    expect(writeFile).toHaveBeenCalledWith("/out/t.txt", "w0 w3");
    click(view.button("Export"));
    await settle();
    expect(errorBox()).toBe("Permission denied");
  });

  it("is offered only once there are words", () => {
    mount(storeWithMedia(10), {});
    expect(view.button("Export").disabled).toBe(true);
    expect(view.button("Export").title).toBe("Transcribe a file first");
  });
});

describe("timeline export", () => {
  it("posts the edit with its zones and markers for the format chosen, and shows a refusal in the red box", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const fetchMock = vi
      .fn()
      .mockResolvedValueOnce(new Response("{}", { status: 200 }))
      .mockResolvedValueOnce(new Response(JSON.stringify({ detail: "No such media file: /media/talk.mp4" }), { status: 404 }));
    stubService(fetchMock);
    const store = storeWithMedia(10, evenWords(5));
    store.addZone("cut", 2, 3);
    store.addZone("speed", 5, 6, 2);
    store.addTimelineMarker(4, "Middle");
    const saveFile = vi.fn(async () => "/out/talk_edit.fcpxml");
    mount(store, { saveFile });
    const select = view.container.querySelector<HTMLSelectElement>('select[aria-label="Timeline format"]')!;
    act(() => {
      select.value = "fcpxml";
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });
    click(view.button("Export Timeline"));
    await settle();
    expect(saveFile).toHaveBeenCalledWith({ defaultPath: "/media/talk_edit.fcpxml", filters: [{ name: "FCPXML", extensions: ["fcpxml"] }], kind: "export" });
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe("http://127.0.0.1:8123/export/timeline");
    expect(JSON.parse(init.body)).toEqual({
      input_path: "/media/talk.mp4",
      output_path: "/out/talk_edit.fcpxml",
      format: "fcpxml",
      keep_segments: [{ start: 0, end: 2 }, { start: 3, end: 10 }],
      speed_ranges: [{ start: 5, end: 6, speed: 2 }],
      chapters: [{ start: 4, title: "Middle" }],
    });
    expect(errorBox()).toBeNull();
    click(view.button("Export Timeline"));
    await settle();
    expect(errorBox()).toBe("Timeline export failed: No such media file: /media/talk.mp4");
  });
});
