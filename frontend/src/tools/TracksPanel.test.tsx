import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { EditorStoreContext } from "../core/editorContext";
import type { EditorStore } from "../core/editorStore";
import { storeWithMedia, word } from "../core/testFixtures";
import { click, render, type Rendered } from "../testing/render";
import { mixRequest, newTracks, placementText, withTracksMixed } from "./trackMix";
import { TracksPanel } from "./TracksPanel";

let view: Rendered;
afterEach(() => {
  view?.unmount();
  vi.unstubAllGlobals();
});

const settle = () => act(async () => await new Promise((resolve) => setTimeout(resolve, 0)));

function mount(): { store: EditorStore; asked: () => unknown[] } {
  const store = storeWithMedia(10, [word("Hello", 0, 0.5, "Diane"), word("hi", 1, 1.4, "Sam")]);
  store.setTracks(newTracks(["/media/Diane.wav", "/media/Sam.wav"]), "/cache/mix-a.wav");
  const fetchMock = vi.fn(async (_url: string, init?: RequestInit) => {
    const body = JSON.parse(init!.body as string);
    const tracks = body.tracks.map((t: { path: string; offset?: number }) => ({ path: t.path, offset: t.offset ?? 0, method: "given" }));
    return new Response(JSON.stringify({ mix_path: `/cache/mix-${fetchMock.mock.calls.length}.wav`, tracks }));
  });
  vi.stubGlobal("fetch", fetchMock);
  view = render(
    <EditorStoreContext.Provider value={store}>
      <TracksPanel />
    </EditorStoreContext.Provider>,
  );
  return { store, asked: () => fetchMock.mock.calls.map(([, init]) => JSON.parse(init!.body as string)) };
}

describe("the tracks of a mix", () => {
  it("asks for the places it does not know yet, and keeps those it knows when a setting changes", () => {
    const tracks = newTracks(["/a/host.wav", "/a/guest.wav"]).map((track, i) => ({ ...track, offset: i === 0 ? 0 : -0.75 }));
    expect(mixRequest(tracks, false).tracks.map((t) => t.offset)).toEqual([undefined, undefined]);
    expect(mixRequest(tracks, true).tracks.map((t) => t.offset)).toEqual([0, -0.75]);
    expect(tracks.map((t) => t.speaker)).toEqual(["host", "guest"]);
  });

  it.each([
    ["its mix as the cache holds it", { tracks: newTracks(["/a/host.wav", "/a/guest.wav"]) }, () => new Response(JSON.stringify({ mix_path: "/cache/m.wav", tracks: [] })), "/cache/m.wav"],
    ["the path it had, when no mix can be made", { tracks: newTracks(["/a/host.wav"]) }, () => new Response("{}", { status: 404 }), "/cache/old.wav"],
    ["the path of one file, asking nothing", {}, () => Promise.reject(new Error("asked")), "/cache/old.wav"],
  ])("opens a saved project on %s", async (_, members, answer, videoPath) => {
    const prepared = await withTracksMixed({ videoPath: "/cache/old.wav", ...members }, "http://127.0.0.1:8123", vi.fn(async () => answer()));
    expect(prepared.videoPath).toBe(videoPath);
  });

  it.each([
    [{ placedBy: "matched sound", offset: -0.75 } as const, false, "0.75 s earlier, found from the sound the tracks share"],
    [{ placedBy: "shared start", offset: 0 } as const, false, "taken to start together: the tracks share no sound to match"],
    [{ placedBy: "given", offset: 2 } as const, true, "sets the time"],
  ])("says how a track was placed: %o", (placed, first, text) => {
    expect(placementText({ ...newTracks(["/a/x.wav"])[0]!, ...placed }, first)).toBe(text);
  });

  it("mixes again once a gain is let go and when a voice is muted, each one undo step; a new name needs no mix and names the words", async () => {
    const { store, asked } = mount();
    const gain = view.container.querySelector<HTMLInputElement>('input[aria-label="Gain of Sam"]')!;
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    act(() => {
      for (const value of ["-2", "-4", "-6"]) {
        setter.call(gain, value);
        gain.dispatchEvent(new Event("input", { bubbles: true }));
      }
      gain.dispatchEvent(new PointerEvent("pointerup", { bubbles: true }));
    });
    await settle();
    expect(asked()).toHaveLength(1);
    expect(store.getState().tracks!.map((t) => t.gainDb)).toEqual([0, -6]);
    expect(store.getState().videoPath).toBe("/cache/mix-1.wav");

    click(view.container.querySelectorAll<HTMLInputElement>('input[type="checkbox"]')[0]!);
    await settle();
    expect(asked()[1]).toMatchObject({ tracks: [{ muted: true }, { muted: false, gain_db: -6 }] });

    const name = view.container.querySelector<HTMLInputElement>('input[aria-label="Speaker of Diane.wav"]')!;
    act(() => {
      for (const typed of ["Diane ", "Diane K", "Diane K."]) {
        setter.call(name, typed);
        name.dispatchEvent(new Event("input", { bubbles: true }));
      }
      name.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    });
    // The voice's words are hers: they are renamed with her track.
    expect([asked().length, store.getState().tracks![0]!.speaker, store.getState().words[0]!.speaker]).toEqual([2, "Diane K.", "Diane K."]);

    // The name typed is one step; so is each mix.
    store.undo();
    expect(store.getState().tracks![0]!.speaker).toBe("Diane");
    store.undo();
    expect([store.getState().videoPath, store.getState().tracks![1]!.gainDb]).toEqual(["/cache/mix-1.wav", -6]);
    store.undo();
    expect([store.getState().videoPath, store.getState().tracks![1]!.gainDb]).toEqual(["/cache/mix-a.wav", 0]);
  });
});
