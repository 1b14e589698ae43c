import { describe, expect, it, vi } from "vitest";
import { captureThumbnails, thumbnailTimes, type CaptureDeps } from "./thumbnails";

class FakeVideo extends EventTarget {
  currentSrc = "http://127.0.0.1:8123/file?path=%2Fa.mp4";
  private position = 33;
  seeks: number[] = [];
  get currentTime() {
    return this.position;
  }
  set currentTime(t: number) {
    this.position = t;
    this.seeks.push(t);
    queueMicrotask(() => this.dispatchEvent(new Event("seeked")));
  }
}

function deps(): CaptureDeps & { drawn: number[] } {
  const drawn: number[] = [];
  return {
    drawn,
    cache: new Map(),
    surface: () => ({
      context: { drawImage: (el: FakeVideo) => drawn.push(el.currentTime) } as unknown as CanvasRenderingContext2D,
      toJpeg: (quality) => `jpeg@${drawn.at(-1)}q${quality}`,
    }),
  };
}

describe("thumbnails", () => {
  it.each([
    [95, [0, 10, 20, 30, 40, 50, 60, 70, 80, 90]],
    [90, [0, 10, 20, 30, 40, 50, 60, 70, 80]],
    [0, []],
  ])("a %s s media gets frames at %j", (duration, times) => {
    expect(thumbnailTimes(duration)).toEqual(times);
  });

  it("grabs each frame once, puts the element back, and serves repeats from the cache", async () => {
    const video = new FakeVideo();
    const d = deps();
    const first = await captureThumbnails(video as unknown as HTMLVideoElement, [0, 10], 160, 90, d);
    expect([...first]).toEqual([
      [0, "jpeg@0q0.5"],
      [10, "jpeg@10q0.5"],
    ]);
    expect(video.currentTime).toBe(33);
    video.seeks = [];
    const again = await captureThumbnails(video as unknown as HTMLVideoElement, [0, 10, 20], 160, 90, d);
    expect(video.seeks).toEqual([20, 33]);
    expect(again.size).toBe(3);
  });

  it("skips a frame that cannot be drawn and goes on after a seek that never completes", async () => {
    vi.useFakeTimers();
    const video = { currentSrc: "x", currentTime: 0, addEventListener() {}, removeEventListener() {} };
    let calls = 0;
    const d: CaptureDeps = {
      cache: new Map(),
      surface: () => ({
        context: {
          drawImage: () => {
            if (calls++ === 0) throw new Error("tainted");
          },
        } as unknown as CanvasRenderingContext2D,
        toJpeg: () => "img",
      }),
    };
    const pending = captureThumbnails(video as unknown as HTMLVideoElement, [0, 10], 160, 90, d);
    await vi.advanceTimersByTimeAsync(1000);
    expect([...(await pending).keys()]).toEqual([10]);
    vi.useRealTimers();
  });
});
