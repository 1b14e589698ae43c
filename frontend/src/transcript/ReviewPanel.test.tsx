import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { EditorStore } from "../core/editorStore";
import { createEditorStore } from "../core/editorStore";
import { parseProjectText, projectRecord, projectText } from "../core/projectFile";
import { storeWithMedia } from "../core/testFixtures";
import type { Word } from "../core/transcript";
import { PlaybackContext } from "../playback/playbackContext";
import type { PlaybackEngine } from "../playback/playbackEngine";
import { EditorStoreContext } from "../core/editorContext";
import type { PanelProps } from "../ui/panels";
import { click, render, type Rendered } from "../testing/render";
import { inputLabelled, typeInto } from "../testing/typing";
import { ReviewPanel } from "./ReviewPanel";

let view: Rendered;
afterEach(() => view?.unmount());

const word = (text: string, start: number, confidence: number): Word => ({ word: text, start, end: start + 0.4, confidence });

function mount(words: Word[]): { store: EditorStore; seekTo: ReturnType<typeof vi.fn> } {
  const store = storeWithMedia(60, words);
  const seekTo = vi.fn();
  view = render(
    <EditorStoreContext.Provider value={store}>
      <PlaybackContext.Provider value={{ media: { current: null }, engine: { seekTo } as unknown as PlaybackEngine }}>
        <ReviewPanel {...({} as PanelProps)} />
      </PlaybackContext.Provider>
    </EditorStoreContext.Provider>,
  );
  return { store, seekTo };
}

const listed = () => [...view.container.querySelectorAll('[role="option"] .review-word')].map((row) => row.firstChild?.textContent);
const key = (name: string) =>
  act(() => {
    view.container.querySelector('[role="listbox"]')!.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true }));
  });

describe("the review panel", () => {
  it("lists a word whose speaker is doubtful and settles it by naming who says it", () => {
    const words = [
      { ...word("Right", 7, 0.9), speaker: "Diane", speakerConfidence: 0.9 },
      { ...word("so", 8, 0.9), speaker: "Diane", speakerConfidence: 0.2 },
      { ...word("yes", 9, 0.9), speaker: "Sam", speakerConfidence: 0.8 },
    ];
    const { store } = mount(words);
    expect(view.container.querySelector(".review-reasons")!.textContent).toBe("speaker uncertain");
    const choice = view.container.querySelector<HTMLSelectElement>('select[aria-label="Who says this word"]')!;
    expect([choice.value, ...[...choice.options].map((o) => o.value)]).toEqual(["Diane", "Diane", "Sam"]);
    typeInto(choice, "Sam");
    const settled = store.getState().words[1]!;
    expect([settled.speaker, "speakerConfidence" in settled]).toEqual(["Sam", false]);
    expect(listed()).toEqual([]);
  });

  it("walks the doubtful words with the arrows, accepts with Enter and cuts with Delete", () => {
    const { store, seekTo } = mount([word("Thus,", 1, 0.1), word("he", 2, 0.95), word("mite", 3, 0.3), word("even", 4, 0.2)]);
    expect(listed()).toEqual(["Thus,", "mite", "even"]);
    key("ArrowDown");
    expect(store.getState().selectedWordIndices).toEqual([2]);
    expect(seekTo).toHaveBeenLastCalledWith(3);
    key("Enter");
    expect(listed()).toEqual(["Thus,", "even"]);
    key("ArrowUp");
    key("Delete");
    expect(store.getState().cutRanges.map((c) => [c.start, c.end])).toEqual([[1, 1.4]]);
    expect(listed()).toEqual(["even"]);
  });

  it("corrects a word in place and takes it off the list", () => {
    const { store } = mount([word("mite", 13, 0.3)]);
    click(view.button("Correct"));
    typeInto(inputLabelled(view.container, "Correct the word"), "might");
    act(() => {
      inputLabelled(view.container, "Correct the word").dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    });
    expect(store.getState().words[0]!.word).toBe("might");
    expect(view.container.textContent).toContain("Nothing to review.");
  });

  it("keeps accepted and corrected words out after the project is saved and opened again", () => {
    const { store } = mount([word("mite", 1, 0.3), word("even", 2, 0.2), word("odd", 3, 0.2)]);
    key("Enter");
    click(view.button("Correct"));
    typeInto(inputLabelled(view.container, "Correct the word"), "heaven");
    act(() => {
      inputLabelled(view.container, "Correct the word").dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    });
    expect(listed()).toEqual(["odd"]);
    const saved = parseProjectText(projectText(projectRecord(store.getState(), "2027-01-02T00:00:00.000Z")));
    if (!saved.ok) throw new Error(saved.error);
    const reopened = createEditorStore();
    reopened.loadProject(saved.value);
    expect(reopened.getState().words.map((w) => [w.word, w.reviewed ?? false])).toEqual([["mite", true], ["heaven", true], ["odd", false]]);
  });

  it("lists a word the aligner could not place as less certain, and a correction aligned again stays reviewed", async () => {
    const aligned = [word("in", 20, 0.95), word("nineteen", 20.5, 0.3), word("ninety", 20.9, 0.3)];
    const answered = vi.fn(async () => Response.json({ words: aligned }));
    vi.stubGlobal("fetch", answered);
    try {
      const { store } = mount([word("in", 20, 0.95), { ...word("1990", 20.5, 0.3), unaligned: true }]);
      expect(listed()).toEqual(["1990"]);
      expect(view.container.querySelector(".review-reasons")?.textContent).toBe("low confidence, edges not aligned");
      click(view.button("Correct"));
      typeInto(inputLabelled(view.container, "Correct the word"), "nineteen ninety");
      await act(async () => {
        inputLabelled(view.container, "Correct the word").dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
      });
      await vi.waitFor(() => expect(store.getState().words.map((w) => w.word)).toEqual(["in", "nineteen", "ninety"]));
      expect(answered).toHaveBeenCalledTimes(1);
      expect(view.container.textContent).toContain("Nothing to review.");
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
