import { act, type ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { EditorStore } from "../core/editorStore";
import { emptyStore, storeWithMedia } from "../core/testFixtures";
import { EditorStoreContext } from "../core/editorContext";
import type { HostBridge } from "../platform/hostBridge";
import { click, render, type Rendered } from "../testing/render";
import { AppendClipsPanel } from "./AppendClipsPanel";
import { BackgroundMusicPanel } from "./BackgroundMusicPanel";
import { inputLabelled, typeInto } from "../testing/typing";

let view: Rendered;
afterEach(() => view?.unmount());

function mount(store: EditorStore, panel: ReactNode) {
  view = render(<EditorStoreContext.Provider value={store}>{panel}</EditorStoreContext.Provider>);
}

const settle = () => act(async () => await new Promise((resolve) => setTimeout(resolve, 0)));
const hostChoosing = (...answers: (string | null)[]) => {
  const openFile = vi.fn();
  for (const answer of answers) openFile.mockResolvedValueOnce(answer);
  return { openFile } as unknown as HostBridge;
};
const text = () => view.container.textContent ?? "";

describe("background music panel", () => {
  it("loads a file with the starting settings, hides and restores the ducking sliders, and removes it at once", async () => {
    const store = storeWithMedia(10);
    const host = hostChoosing(null, "C:\\music\\song.mp3");
    mount(store, <BackgroundMusicPanel host={host} />);
    click(view.button("Load Music File"));
    await settle();
    expect(store.getState().backgroundMusic).toBeNull();

    click(view.button("Load Music File"));
    await settle();
    expect(store.getState().backgroundMusic).toEqual({
      path: "C:\\music\\song.mp3",
      volumeDb: -10,
      duckingEnabled: true,
      duckingDb: 6,
      duckingAttackMs: 10,
      duckingReleaseMs: 200,
    });
    expect(text()).toContain("song.mp3");
    expect(text()).toContain("-10 dB");

    typeInto(inputLabelled(view.container, "Duck amount:"), "12");
    act(() => view.container.querySelector<HTMLInputElement>('input[type="checkbox"]')!.click());
    expect(text()).not.toContain("Duck amount:");
    expect(store.getState().backgroundMusic).toMatchObject({ duckingEnabled: false, duckingDb: 12 });
    act(() => view.container.querySelector<HTMLInputElement>('input[type="checkbox"]')!.click());
    expect(inputLabelled(view.container, "Duck amount:").value).toBe("12");

    click(view.button("Remove music"));
    expect(store.getState().backgroundMusic).toBeNull();
    expect(view.button("Load Music File")).toBeTruthy();
  });
});

describe("append clips panel", () => {
  const rows = () =>
    [...view.container.querySelectorAll('[aria-label="Appended clips"] li')].map((row) => row.querySelector(".grow")!.textContent);

  it("adds clips by name, moves them, and marks the ends of the list", async () => {
    const store = storeWithMedia(10);
    mount(store, <AppendClipsPanel host={hostChoosing("/media/b-roll.mov", "/media/outro.mp4", "/media/b-roll.mov", null)} />);
    expect(text()).toContain("No additional clips loaded");
    for (let i = 0; i < 4; i++) {
      click(view.button("Add Clip"));
      await settle();
    }
    expect(rows()).toEqual(["b-roll.mov", "outro.mp4", "b-roll.mov"]);

    const up = view.container.querySelectorAll<HTMLButtonElement>('[aria-label="Move up"]');
    expect([up[0].disabled, up[0].title, up[1].title]).toEqual([true, "Already at the top", "Move up"]);
    const down = view.container.querySelectorAll<HTMLButtonElement>('[aria-label="Move down"]');
    expect([down[2].disabled, down[2].title]).toEqual([true, "Already at the bottom"]);

    const firstId = store.getState().additionalClips[0].id;
    click(down[0]);
    expect(store.getState().additionalClips.findIndex((clip) => clip.id === firstId)).toBe(1);
    expect(view.container.querySelectorAll('[aria-label="Appended clips"] li')[1].textContent).toContain("#2");

    click(view.container.querySelectorAll<HTMLButtonElement>('[aria-label="Remove clip"]')[0]);
    expect(rows()).toEqual(["b-roll.mov", "b-roll.mov"]);
  });

  it("offers Add Clip only once media is open", () => {
    mount(emptyStore(), <AppendClipsPanel host={hostChoosing()} />);
    expect(view.button("Add Clip").disabled).toBe(true);
    expect(view.button("Add Clip").title).toBe("Load a video or audio file first");
  });
});
