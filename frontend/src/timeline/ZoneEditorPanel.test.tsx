import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { EditorStore } from "../core/editorStore";
import { storeWithMedia } from "../core/testFixtures";
import { PlaybackContext } from "../playback/playbackContext";
import type { PlaybackEngine } from "../playback/playbackEngine";
import { EditorStoreContext } from "../core/editorContext";
import { click, render, type Rendered } from "../testing/render";
import { messages } from "../ui/messages";
import { inputLabelled, typeInto } from "../testing/typing";
import { gainLabel, ZoneEditorPanel } from "./ZoneEditorPanel";
import { playPreview, previewSpan, type FrameLoop } from "./zonePreview";

let view: Rendered;
afterEach(() => {
  view?.unmount();
  vi.restoreAllMocks();
});

function mount(store: EditorStore) {
  view = render(
    <EditorStoreContext.Provider value={store}>
      <PlaybackContext.Provider value={{ media: { current: null }, engine: {} as PlaybackEngine }}>
        <ZoneEditorPanel />
      </PlaybackContext.Provider>
    </EditorStoreContext.Provider>,
  );
}

function storeWithAllKinds() {
  const store = storeWithMedia(120);
  store.addZone("cut", 75.36, 76);
  store.addZone("mute", 10, 12);
  store.addZone("gain", 20, 22, 3);
  store.addZone("speed", 30, 32, 1.5);
  return store;
}

const headings = () => [...view.container.querySelectorAll("h4")].map((h) => h.textContent);
const rows = () => [...view.container.querySelectorAll(".zone-row")];
const key = (name: string) => act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: name, cancelable: true })));

describe("preview", () => {
  it.each([
    [10, 12, 1.5, 60, NaN, 8.5, 13.5],
    [0.5, 2, 1.5, 60, NaN, 0, 3.5],
    [58, 59.5, 1, 60, NaN, 57, 60],
    [58, 59.5, 1, 0, 59.8, 57, 59.8],
    [58, 59.5, 1, 0, NaN, 57, 60.5],
  ])("zone %s-%s with padding %s (duration %s, element %s) plays %s to %s", (start, end, pad, duration, element, from, to) => {
    expect(previewSpan(start, end, pad, duration, element)).toEqual({ from, to });
  });

  function fakeElement() {
    return {
      currentTime: 0,
      duration: 60,
      paused: true,
      ended: false,
      play: vi.fn(function (this: { paused: boolean }) {
        this.paused = false;
        return Promise.resolve();
      }),
      pause: vi.fn(function (this: { paused: boolean }) {
        this.paused = true;
      }),
    };
  }
  function manualFrames() {
    const queue: (() => void)[] = [];
    const frames: FrameLoop = { request: (callback) => queue.push(callback), cancel: vi.fn() };
    return { frames, next: () => queue.shift()?.() };
  }

  it("starts at the lead-in and pauses at the end point", () => {
    const element = fakeElement();
    const { frames, next } = manualFrames();
    const times: number[] = [];
    playPreview(element as unknown as HTMLMediaElement, 8.5, 13.5, (t) => times.push(t), frames);
    expect([element.currentTime, element.paused]).toEqual([8.5, false]);
    element.currentTime = 12;
    next();
    expect(element.paused).toBe(false);
    element.currentTime = 13.52;
    next();
    expect([element.currentTime, element.paused, times]).toEqual([13.5, true, [8.5, 13.5]]);
  });

  it("ends when the user pauses, without moving the playhead", () => {
    const element = fakeElement();
    const { frames, next } = manualFrames();
    playPreview(element as unknown as HTMLMediaElement, 0, 5, () => {}, frames);
    element.pause();
    element.currentTime = 2;
    next();
    expect(next()).toBeUndefined();
    expect(element.currentTime).toBe(2);
  });
});

describe("zones panel", () => {
  it("lists each kind in its section with its values, and filters", () => {
    mount(storeWithAllKinds());
    expect(view.container.textContent).toContain("Manage all timeline zones (4 total)");
    expect(headings()).toEqual(["Cut Zones (1)", "Mute Zones (1)", "Sound Gain (1)", "Speed Adjust (1)"]);
    expect(rows()[0].textContent).toContain("1:15.3 - 1:16.0");
    expect(rows()[2].textContent).toContain("+3.0 dB");
    expect(rows()[3].textContent).toContain("1.50x");
    expect(view.container.textContent).toContain("Global Gain");

    click(view.button("Mute"));
    expect(headings()).toEqual(["Mute Zones (1)"]);
    expect(view.container.textContent).not.toContain("Global Gain");
  });

  it("shows no global gain without gain zones, and a note without any zone", () => {
    const store = storeWithMedia(60);
    mount(store);
    expect(view.container.textContent).toContain("No zones yet.");
    act(() => store.addZone("cut", 1, 2));
    expect(view.container.textContent).not.toContain("Global Gain");
  });

  it.each([
    [3, "+3.0 dB"],
    [-2.5, "-2.5 dB"],
    [0, "0.0 dB"],
  ])("shows a gain of %s as %s", (gain, text) => expect(gainLabel(gain)).toBe(text));

  it.each([
    ["Zone speed", "0", "speedRanges", "speed", 1],
    ["Zone speed", "9", "speedRanges", "speed", 4],
    ["Zone speed", "", "speedRanges", "speed", 1],
    ["Zone gain", "30", "gainRanges", "gainDb", 30],
    ["Zone gain", "45", "gainRanges", "gainDb", 40],
    ["Zone gain", "-75", "gainRanges", "gainDb", -60],
    ["Zone gain", "", "gainRanges", "gainDb", 0],
  ] as const)("%s typed as %j stores %s", (label, typed, list, field, stored) => {
    const store = storeWithAllKinds();
    mount(store);
    typeInto(inputLabelled(view.container, label), typed);
    expect((store.getState()[list][0] as unknown as Record<string, number>)[field]).toBe(stored);
  });

  it.each([
    ["40", 24],
    ["abc", 0],
  ])("global gain typed as %j is set to %s", (typed, gain) => {
    const store = storeWithAllKinds();
    store.setGlobalGainDb(5);
    mount(store);
    typeInto(inputLabelled(view.container, "Global gain"), typed);
    expect(store.getState().globalGainDb).toBe(gain);
  });

  it("deletes the selected zone with the Delete key after confirmation, and Escape drops the selection", async () => {
    const store = storeWithAllKinds();
    mount(store);
    click(rows()[1]);
    expect(rows()[1].classList).toContain("selected");
    key("Delete");
    expect(messages.current()?.notice.title).toBe("Delete this zone?");
    await act(async () => messages.answer(false));
    expect(store.getState().muteRanges).toHaveLength(1);
    key("Backspace");
    await act(async () => messages.answer(true));
    expect(store.getState().muteRanges).toHaveLength(0);

    click(rows()[0]);
    key("Escape");
    key("Delete");
    expect(store.getState().cutRanges).toHaveLength(1);
  });

  it("forgets the selection when its zone is deleted elsewhere, and does not select a row by clicking its input", () => {
    const store = storeWithAllKinds();
    mount(store);
    click(rows()[0]);
    act(() => store.removeZone("cut", store.getState().cutRanges[0].id));
    expect(view.container.querySelector(".selected")).toBeNull();
    act(() => store.undo());
    expect(view.container.querySelector(".selected")).toBeNull();
    click(inputLabelled(view.container, "Zone gain"));
    expect(view.container.querySelector(".selected")).toBeNull();
  });

  it("sets the preview padding, taking an empty entry as 0", () => {
    const store = storeWithAllKinds();
    mount(store);
    typeInto(inputLabelled(view.container, "Preview padding"), "2.5");
    expect(store.getState().zonePreviewPaddingSeconds).toBe(2.5);
    expect(view.button("Preview zone").title).toBe("Play 2.50s before and after zone");
    typeInto(inputLabelled(view.container, "Preview padding"), "");
    expect(store.getState().zonePreviewPaddingSeconds).toBe(0);
  });
});
