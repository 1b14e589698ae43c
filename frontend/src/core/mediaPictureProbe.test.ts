import { describe, expect, it, vi } from "vitest";
import { watchMediaPicture, type PictureProbe } from "./mediaPictureProbe";
import { emptyStore } from "./testFixtures";

/** A probe whose answers the test gives, in any order. */
function heldProbe() {
  const waiting = new Map<string, (size: { width: number; height: number }) => void>();
  const probe = vi.fn<PictureProbe>((path) => new Promise((resolve) => waiting.set(path, resolve)));
  return { probe, answer: (path: string, width: number, height: number) => waiting.get(path)?.({ width, height }) };
}

describe("watchMediaPicture", () => {
  it("probes media opened without a picture once, and drops the answer for media no longer open", async () => {
    const store = emptyStore();
    const { probe, answer } = heldProbe();
    const stop = watchMediaPicture(store, probe);
    store.loadVideo("/a/film.mp4");
    store.setCurrentTime(2);
    store.loadVideo("/a/talk.mp4");
    answer("/a/film.mp4", 1280, 720);
    answer("/a/talk.mp4", 0, 0);
    await Promise.resolve();
    expect(probe.mock.calls.map(([path]) => path)).toEqual(["/a/film.mp4", "/a/talk.mp4"]);
    expect(store.getState().mediaPicture).toEqual({ path: "/a/talk.mp4", width: 0, height: 0 });
    stop();
  });

  it("leaves media probed before opening alone", () => {
    const store = emptyStore();
    const { probe } = heldProbe();
    const stop = watchMediaPicture(store, probe);
    store.loadVideo("/a/film.mp4", { picture: { width: 1920, height: 1080 } });
    expect(probe).not.toHaveBeenCalled();
    stop();
  });
});
