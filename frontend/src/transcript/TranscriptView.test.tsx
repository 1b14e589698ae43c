import { act } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { createEditorStore, type EditorStore } from "../core/editorStore";
import type { Word } from "../core/transcript";
import { PlaybackContext } from "../playback/playbackContext";
import { PlaybackEngine } from "../playback/playbackEngine";
import { EditorStoreContext } from "../core/editorContext";
import { render, type Rendered } from "../testing/render";
import { stubLayout } from "../testing/layout";
import { TranscriptView } from "./TranscriptView";
import type { ZoneKind } from "../core/documentModel";

beforeAll(stubLayout);

const texts = "the quick brown fox jumps over the lazy dog and so the cat sat on a mat today".split(" ");
const words: Word[] = texts.map((word, i) => ({ word, start: i, end: i + 0.8, confidence: i === 4 ? 0.45 : 0.9 }));

let store: EditorStore;
let view: Rendered;
const media = { current: null as HTMLMediaElement | null };

function mount(mode: ZoneKind | null = null) {
  const engine = new PlaybackEngine({ zones: () => store.getState(), setCurrentTime() {}, setIsPlaying() {}, setDuration() {} });
  const tree = (m: ZoneKind | null) => (
    <EditorStoreContext.Provider value={store}>
      <PlaybackContext.Provider value={{ media, engine }}>
        <TranscriptView mode={m} modeValues={{ gain: 3, speed: 1.25 }} />
      </PlaybackContext.Provider>
    </EditorStoreContext.Provider>
  );
  view = render(tree(mode));
  return (m: ZoneKind | null) => view.rerender(tree(m));
}

const word = (i: number) => view.container.querySelector<HTMLElement>(`[data-index="${i}"]`)!;
const area = () => view.container.querySelector<HTMLElement>(".word-area")!;
const mouse = (target: Element, type: string, init: MouseEventInit = {}) =>
  act(() => {
    target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, ...init }));
  });
const drag = (from: number, over: number[], releaseOn: Element, init: MouseEventInit = {}) => {
  mouse(word(from), "mousedown", init);
  for (const i of over) mouse(word(i), "mouseover");
  mouse(releaseOn, "mouseup");
  mouse(releaseOn, "click");
};

beforeEach(() => {
  store = createEditorStore({ settings: window.localStorage });
  store.loadVideo("/media/talk.wav");
  store.setDuration(30);
  store.setTranscription({
    words,
    segments: [
      { id: 0, start: 0, end: 9, text: texts.slice(0, 9).join(" "), words: words.slice(0, 9) },
      { id: 1, start: 9, end: 18, text: texts.slice(9).join(" "), words: words.slice(9) },
    ],
    language: "en",
  });
});
afterEach(() => {
  view.unmount();
  localStorage.clear();
});

describe("selecting words with the mouse", () => {
  it("a drag selects its words and the click that ends it keeps them, even off the words", () => {
    mount();
    drag(10, [11, 12], area());
    expect(store.getState().selectedWordIndices).toEqual([10, 11, 12]);
  });

  it("a drag backwards is stored ascending and Shift extends from the lowest", () => {
    mount();
    drag(12, [11, 10, 9], word(9));
    expect(store.getState().selectedWordIndices).toEqual([9, 10, 11, 12]);
    mouse(word(15), "mousedown", { shiftKey: true });
    expect(store.getState().selectedWordIndices).toEqual([9, 10, 11, 12, 13, 14, 15]);
  });

  it("a click between words clears the selection, a click on a word selects it alone", () => {
    mount();
    drag(3, [4], word(4));
    mouse(area(), "click");
    expect(store.getState().selectedWordIndices).toEqual([]);
    drag(6, [], word(6));
    expect(store.getState().selectedWordIndices).toEqual([6]);
  });
});

describe("zones from the transcript", () => {
  it("in cut mode a drag adds one cut over its words and leaves the selection alone", () => {
    mount("cut");
    drag(3, [4, 5, 6, 7], word(7));
    expect(store.getState().cutRanges.map(({ start, end }) => [start, end])).toEqual([[3, 7.8]]);
    expect(store.getState().selectedWordIndices).toEqual([]);
  });

  it("Restore removes every zone that holds the hovered word", () => {
    store.addZone("cut", 2, 4);
    store.addZone("mute", 1.5, 3.9);
    mount();
    mouse(word(2), "mouseover");
    expect(word(2).className).toContain("look-cut");
    const restore = view.button("Restore");
    mouse(restore, "mousedown");
    expect(store.getState().cutRanges).toEqual([]);
    expect(store.getState().muteRanges).toEqual([]);
    expect(store.getState().selectedWordIndices).toEqual([2]);
  });

  it("the selection toolbar labels its zone values and adds over the stretch", () => {
    mount();
    drag(1, [2], word(2));
    expect(view.button("Gain (+3.0 dB)")).toBeTruthy();
    act(() => view.button("Speed 1.25x").click());
    expect(store.getState().speedRanges.map(({ start, end, speed }) => [start, end, speed])).toEqual([[1, 2.8, 1.25]]);
  });
});

describe("text", () => {
  it.each([
    ["none aligned", (i: number) => i >= 0, true],
    ["one not aligned", (i: number) => i === 3, false],
  ])("says in its header when the aligner placed no word: %s", (_case, unaligned, told) => {
    const marked = store.getState().words.map((w, i) => (unaligned(i) ? { ...w, unaligned: true } : w));
    store.setTranscription({ words: marked, segments: [{ id: 0, start: 0, end: 18, text: texts.join(" "), words: marked }], language: "fi" });
    mount();
    const note = view.container.querySelector(".transcript-header .transcript-note");
    expect(note?.textContent ?? null).toBe(told ? "Word edges are the recogniser's, not aligned to the sound (fi)" : null);
  });

  it("flags low confidence with the default threshold", () => {
    mount();
    expect(word(4).className).toContain("low-confidence");
    expect(word(3).className).not.toContain("low-confidence");
  });

  it.each([
    ["a new text", "  vixen ", "vixen"],
    ["only spaces", "   ", "fox"],
    ["its own text", "fox", "fox"],
  ])("correcting a word to %s", (_name, typed, result) => {
    mount();
    mouse(word(3), "dblclick");
    const field = view.container.querySelector<HTMLInputElement>(".word-editor")!;
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    act(() => {
      setter.call(field, typed);
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });
    act(() => {
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter" }));
    });
    expect(store.getState().words[3]!.word).toBe(result);
  });

  it("search counts matches and wraps backwards", () => {
    mount();
    act(() => {
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "f", ctrlKey: true }));
    });
    const field = view.container.querySelector<HTMLInputElement>(".search-field")!;
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    act(() => {
      setter.call(field, "the");
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });
    const counter = () => view.container.querySelector(".search-counter")!.textContent;
    expect(counter()).toBe("1/3");
    act(() => {
      field.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", shiftKey: true, bubbles: true }));
    });
    expect(counter()).toBe("3/3");
  });
});

describe("a long transcript", () => {
  it("draws the words a jump lands on while the scroll event is handled, before the frame is painted", () => {
    const many = Array.from({ length: 2800 }, (_, i): Word => ({ word: `w${i}`, start: i, end: i + 0.8, confidence: 0.9 }));
    const segments = Array.from({ length: 200 }, (_, k) => {
      const own = many.slice(k * 14, k * 14 + 14);
      return { id: k, start: own[0]!.start, end: own[13]!.end, text: own.map((w) => w.word).join(" "), words: own };
    });
    store.setDuration(3000);
    store.setTranscription({ words: many, segments, language: "en" });
    mount();
    expect(word(2790)).toBeNull();
    // jsdom lays nothing out: the end of the list is where its height says.
    const end = Number.parseFloat(view.container.querySelector<HTMLElement>(".word-area-content")!.style.height);
    Object.defineProperty(area(), "scrollTop", { configurable: true, value: end - 100 });
    area().dispatchEvent(new Event("scroll", { bubbles: true }));
    expect(word(2790)).not.toBeNull();
  });
});
