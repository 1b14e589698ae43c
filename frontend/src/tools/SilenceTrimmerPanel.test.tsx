import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { EditorStore } from "../core/editorStore";
import { storeWithMedia, emptyStore } from "../core/testFixtures";
import { EditorStoreContext } from "../core/editorContext";
import { click, render, type Rendered } from "../testing/render";
import { messages } from "../ui/messages";
import { SilenceTrimmerPanel } from "./SilenceTrimmerPanel";
import { inputLabelled, typeInto } from "../testing/typing";
import { ADVICE } from "../ui/advice";

const MIN = "Minimum pause length (ms)";
const THRESHOLD = "Silence threshold (dB)";
const BEFORE = "Buffer before (ms, +shrink / -expand)";
const AFTER = "Buffer after (ms, +shrink / -expand)";

let view: Rendered;
let fetchMock: ReturnType<typeof vi.fn>;
afterEach(() => {
  view?.unmount();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function mount(store: EditorStore, answer: () => Response | Promise<Response>) {
  fetchMock = vi.fn(async () => answer());
  vi.stubGlobal("fetch", fetchMock);
  view = render(
    <EditorStoreContext.Provider value={store}>
      <SilenceTrimmerPanel />
    </EditorStoreContext.Provider>,
  );
}

const json = (body: unknown) => new Response(JSON.stringify(body), { status: 200 });
const pauses = (...spans: [number, number][]) => ({
  ranges: spans.map(([start, end]) => ({ start, end, duration: end - start })),
});
const settle = () => act(async () => await new Promise((resolve) => setTimeout(resolve, 0)));
const text = () => view.container.textContent ?? "";
const sentBody = (call = 0) => JSON.parse(fetchMock.mock.calls[call][1].body);

async function detect() {
  click(view.button("Detect Pauses"));
  await settle();
}

describe("inputs", () => {
  it.each([
    [MIN, "0", 500],
    [MIN, "", 500],
    [MIN, "750", 750],
    [THRESHOLD, "0", -35],
    [THRESHOLD, "abc", -35],
    [THRESHOLD, "-90", -90],
  ])("%s typed as %j is sent as %s", async (label, typed, sent) => {
    mount(storeWithMedia(10), () => json({ ranges: [] }));
    typeInto(inputLabelled(view.container, label), typed);
    await detect();
    const key = label === MIN ? "min_silence_ms" : "silence_db";
    expect(sentBody()).toEqual({ input_path: "/media/talk.mp4", ...{ min_silence_ms: 500, silence_db: -35 }, [key]: sent });
  });

  it("keeps 0 as a buffer", async () => {
    const store = storeWithMedia(10);
    mount(store, () => json(pauses([1, 1.5])));
    typeInto(inputLabelled(view.container, BEFORE), "0");
    typeInto(inputLabelled(view.container, AFTER), "");
    await detect();
    click(view.button("Apply As New Group"));
    expect(store.getState().cutRanges.map(({ start, end }) => [start, end])).toEqual([[1, 1.5]]);
  });
});

describe("detection", () => {
  it.each([
    ["404 without detail", () => new Response("", { status: 404, statusText: "Not Found" }),
      "HTTP 404 Not Found (endpoint missing: restart backend to load /audio/detect-silence)"],
    ["422 with detail", () => new Response(JSON.stringify({ detail: "File not found: /x" }), { status: 422, statusText: "Unprocessable Entity" }),
      "HTTP 422 Unprocessable Entity - File not found: /x"],
    ["unreachable service", () => Promise.reject(new TypeError("Load failed")), "Load failed"],
  ])("tells of a failure in a sentence, its reason behind Details: %s", async (_, answer, details) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    mount(storeWithMedia(10), answer);
    await detect();
    expect(messages.current()?.notice).toEqual({
      title: "Silence detection failed",
      text: ADVICE.pausesFailed.sentence,
      details,
    });
    messages.answer(true);
    expect(text()).not.toContain("Detected");
    expect(view.button("Detect Pauses").disabled).toBe(false);
  });

  it("reports zero pauses for an empty answer and lists only the first 50 of many, saying the count once", async () => {
    let answer: unknown = pauses();
    mount(storeWithMedia(500), () => json(answer));
    await detect();
    expect(text()).toContain("Detected 0 pause ranges.");
    expect(view.container.querySelector('[aria-label="Detected pauses"]')).toBeNull();

    answer = pauses(...Array.from({ length: 120 }, (_, i) => [i * 4, i * 4 + 1] as [number, number]));
    await detect();
    expect(text().split("Detected 120 pause ranges")).toHaveLength(2);
    expect(text()).toContain("Showing the first 50 of 120.");
    expect(view.container.querySelectorAll('[aria-label="Detected pauses"] li')).toHaveLength(50);
    expect(view.container.querySelector('[aria-label="Detected pauses"] li')!.textContent).toBe("0.00s - 1.00s (1.00s)");
  });

  it("cannot detect without media", () => {
    mount(emptyStore(), () => json({}));
    expect(view.button("Detect Pauses").disabled).toBe(true);
    expect(view.button("Detect Pauses").title).toBe("Load a video or audio file first");
  });
});

describe("trim groups", () => {
  it("applies one pass as a group that one undo removes", async () => {
    const store = storeWithMedia(10);
    mount(store, () => json(pauses([1, 1.5], [3, 3.05])));
    await detect();
    click(view.button("Apply As New Group"));
    expect(store.getState().cutRanges.map(({ start, end }) => [start, end])).toEqual([[1.08, 1.38]]);
    expect(text()).toContain("Applied 1 cut ranges as Pause trim 1. Undo will revert this pass in one step.");
    expect(view.container.querySelector('[aria-label="Silence trim groups"] li .grow')!.textContent).toBe("Pause trim 11 cuts · 2 source pauses");
    act(() => store.undo());
    expect(store.getState().cutRanges).toEqual([]);
    expect(text()).not.toContain("Reapply Group");
    expect(text()).toContain("Apply As New Group");
  });

  it("reapplies only the group being edited, with the settings it was loaded with", async () => {
    const store = storeWithMedia(10);
    store.addZone("cut", 8, 9);
    mount(store, () => json(pauses([1, 2])));
    await detect();
    click(view.button("Apply As New Group"));
    await detect();
    click(view.button("Apply As New Group"));
    const other = store.getState().cutRanges.filter((cut) => cut.trimGroupId === "trimgrp_2");

    click(view.container.querySelectorAll<HTMLButtonElement>('[aria-label="Edit group"]')[0]);
    expect(text()).toContain("Loaded Pause trim 1 for editing. Adjust settings and reapply.");
    expect(inputLabelled(view.container, AFTER).value).toBe("120");
    typeInto(inputLabelled(view.container, AFTER), "0");
    click(view.button("Reapply Group"));

    const cuts = store.getState().cutRanges;
    expect(text()).toContain("Reapplied Pause trim 1 with 1 cut ranges.");
    expect(cuts.filter((cut) => cut.trimGroupId === "trimgrp_1").map(({ start, end }) => [start, end])).toEqual([[1.08, 2]]);
    expect(cuts.filter((cut) => cut.trimGroupId === "trimgrp_2")).toEqual(other);
    expect(cuts.some((cut) => cut.trimGroupId === undefined && cut.start === 8)).toBe(true);
  });

  it("removes the group being edited, hides Reapply and keeps the detected pauses", async () => {
    const store = storeWithMedia(10);
    mount(store, () => json(pauses([1, 2])));
    await detect();
    click(view.button("Apply As New Group"));
    expect(text()).toContain("Reapply Group");
    click(view.button("Delete group"));
    expect(store.getState()).toMatchObject({ cutRanges: [], silenceTrimGroups: [] });
    expect(text()).toContain("Removed all cut ranges from Pause trim 1.");
    expect(text()).not.toContain("Reapply Group");
    expect(view.container.querySelectorAll('[aria-label="Detected pauses"] li')).toHaveLength(1);
  });
});
