import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { EditorStore } from "../core/editorStore";
import { storeWithMedia } from "../core/testFixtures";
import { EditorStoreContext } from "../core/editorContext";
import { click, render, type Rendered } from "../testing/render";
import { messages } from "../ui/messages";
import { inputLabelled, typeInto } from "../testing/typing";
import { chapterList, tooCloseNotice } from "./chapterText";
import { MarkersPanel } from "./MarkersPanel";

let view: Rendered;
afterEach(() => {
  view?.unmount();
  vi.restoreAllMocks();
});

function mount(store: EditorStore, writeClipboard = vi.fn(async () => {})) {
  view = render(
    <EditorStoreContext.Provider value={store}>
      <MarkersPanel writeClipboard={writeClipboard} />
    </EditorStoreContext.Provider>,
  );
  return writeClipboard;
}

const rows = () => [...view.container.querySelectorAll('[aria-label="Markers"] li')].map((row) => row.textContent);

const chapter = (label: string, startTime: number) => ({ markerId: label, label, startTime });
const same = (t: number) => t;

describe("chapter text", () => {
  it("lists one line per chapter, with hours only when there are any", () => {
    const chapters = [chapter("Intro", 0), chapter("Setup", 95.9), chapter("Wrap-up", 3725)];
    expect(chapterList(chapters, same)).toEqual({ text: "00:00 Intro\n01:35 Setup\n1:02:05 Wrap-up", tooClose: [] });
    expect(chapterList([], same).text).toBe("");
  });

  it("starts the first chapter at 00:00 and gives the others their times in the export", () => {
    const list = chapterList([chapter("Hello", 4), chapter("Main", 100)], (t) => t - 30);
    expect(list.text).toBe("00:00 Hello\n01:10 Main");
  });

  it("points out chapters less than 10 s apart in the export", () => {
    // 50 s of the source between them, but a 45 s cut leaves 5 s.
    const list = chapterList([chapter("A", 0), chapter("B", 50), chapter("C", 80)], (t) => (t >= 50 ? t - 45 : Math.min(t, 5)));
    expect(list.tooClose).toEqual([["A", "B"]]);
    expect(tooCloseNotice(list.tooClose)).toContain('"A" and "B" start less than 10 s apart');
    expect(tooCloseNotice([])).toBeNull();
  });
});

describe("markers panel", () => {
  it("adds at the playhead in the chosen colour, lists by time, and empties the label", () => {
    const store = storeWithMedia(60);
    mount(store);
    act(() => store.setCurrentTime(12.5));
    expect(inputLabelled(view.container, "Marker label").placeholder).toBe("12.50s");
    click(view.button("Red"));
    click(view.button("Add"));
    act(() => store.setCurrentTime(3));
    typeInto(inputLabelled(view.container, "Marker label"), "Intro");
    click(view.button("Add"));
    expect(store.getState().timelineMarkers.map((m) => [m.time, m.label, m.color])).toEqual([
      [3, "Intro", "#ef4444"],
      [12.5, "Marker", "#ef4444"],
    ]);
    expect(rows()[0]).toContain("3.00s");
    expect(inputLabelled(view.container, "Marker label").value).toBe("");

    act(() => store.setCurrentTime(90));
    typeInto(inputLabelled(view.container, "Marker label"), "Beyond");
    click(view.button("Add"));
    expect(store.getState().timelineMarkers).toHaveLength(2);
    expect(inputLabelled(view.container, "Marker label").value).toBe("");
  });

  it("shows the playhead's time, moving on once a second while playing", () => {
    const store = storeWithMedia(60);
    mount(store);
    act(() => store.setIsPlaying(true));
    const placeholders = [41.37, 41.9, 42.2].map((t) => {
      act(() => store.setCurrentTime(t));
      return inputLabelled(view.container, "Marker label").placeholder;
    });
    act(() => store.setIsPlaying(false));
    expect([...placeholders, inputLabelled(view.container, "Marker label").placeholder]).toEqual(["41.00s", "41.00s", "42.00s", "42.20s"]);
  });

  it.each([
    ["  Opening  ", "Confirm", "Opening"],
    ["   ", "Confirm", "Marker"],
    ["Other", "Cancel", "Marker"],
  ])("editing to %j and pressing %s leaves the label %j", (typed, button, label) => {
    const store = storeWithMedia(60);
    store.addTimelineMarker(5);
    mount(store);
    click(view.button("Edit marker"));
    typeInto(inputLabelled(view.container, "Edit marker label"), typed);
    click(view.button(button));
    expect(store.getState().timelineMarkers[0].label).toBe(label);
    expect(view.container.querySelector('[aria-label="Edit marker label"]')).toBeNull();
  });

  it("deletes only after confirmation", async () => {
    const store = storeWithMedia(60);
    store.addTimelineMarker(5);
    mount(store);
    click(view.button("Delete marker"));
    expect(messages.current()?.notice.title).toBe("Delete this marker?");
    await act(async () => messages.answer(false));
    expect(store.getState().timelineMarkers).toHaveLength(1);
    click(view.button("Delete marker"));
    await act(async () => messages.answer(true));
    expect(store.getState().timelineMarkers).toHaveLength(0);
    expect(view.container.textContent).toContain("No markers yet.");
  });

  it("offers the copy only after unfolding the chapters, and copies them at their times in the export", () => {
    const store = storeWithMedia(4000);
    store.addTimelineMarker(2, "Intro");
    store.addTimelineMarker(3725, "Wrap-up");
    store.addZone("cut", 100, 200);
    const writeClipboard = mount(store);
    expect(view.button("Chapters (2)")).toBeTruthy();
    expect(view.container.textContent).not.toContain("Copy as YouTube timestamps");
    click(view.button("Chapters (2)"));
    click(view.button("Copy as YouTube timestamps"));
    expect(writeClipboard).toHaveBeenCalledWith("00:00 Intro\n1:00:25 Wrap-up");
    expect(view.container.textContent).not.toContain("less than 10 s apart");
  });

  it("says which chapters a cut brings too close together", () => {
    const store = storeWithMedia(120);
    store.addTimelineMarker(0, "Intro");
    store.addTimelineMarker(40, "Topic");
    store.addZone("cut", 5, 38);
    mount(store);
    click(view.button("Chapters (2)"));
    click(view.button("Copy as YouTube timestamps"));
    expect(view.container.textContent).toContain('"Intro" and "Topic" start less than 10 s apart');
  });

  it("ignores a refused clipboard", async () => {
    const store = storeWithMedia(60);
    store.addTimelineMarker(1);
    mount(store, vi.fn(async () => Promise.reject(new Error("denied"))));
    click(view.button("Chapters (1)"));
    click(view.button("Copy as YouTube timestamps"));
    await act(async () => {});
  });
});
