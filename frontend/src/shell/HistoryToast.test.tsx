import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { evenWords, storeWithMedia } from "../core/testFixtures";
import { render } from "../testing/render";
import { HISTORY_TOAST_MS, HistoryToast } from "./HistoryToast";

describe("the undo and redo message", () => {
  afterEach(() => {
    vi.useRealTimers();
    document.body.innerHTML = "";
  });

  it("shows the latest step for its full time, then goes, and leaves no timer once unmounted", () => {
    vi.useFakeTimers();
    const store = storeWithMedia(10, evenWords(6));
    store.deleteWordRange(0, 2);
    store.addZone("mute", 4, 5);
    const view = render(<HistoryToast store={store} />);
    const shown = () => view.container.querySelector('[role="status"]')?.textContent ?? null;

    act(() => store.undo());
    expect(shown()).toBe("Undo: add mute zone");
    act(() => void vi.advanceTimersByTime(HISTORY_TOAST_MS - 100));
    act(() => store.undo());
    expect(shown()).toBe("Undo: cut 3 words");
    act(() => void vi.advanceTimersByTime(HISTORY_TOAST_MS - 100));
    expect(shown()).toBe("Undo: cut 3 words");
    act(() => void vi.advanceTimersByTime(100));
    expect(shown()).toBeNull();

    act(() => store.redo());
    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
