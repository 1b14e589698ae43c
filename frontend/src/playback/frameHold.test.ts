import { afterEach, describe, expect, it, vi } from "vitest";
import { FrameHold } from "./frameHold";

/** A video that presents frames when the test says so. */
class FakeVideo extends EventTarget {
  currentTime = 3;
  paused = true;
  seeking = false;
  readyState = 4;
  videoWidth = 320;
  videoHeight = 180;
  private frameCallbacks = new Map<number, () => void>();
  private next = 1;
  requestVideoFrameCallback(callback: () => void) {
    this.frameCallbacks.set(this.next, callback);
    return this.next++;
  }
  cancelVideoFrameCallback(handle: number) {
    this.frameCallbacks.delete(handle);
  }
  present() {
    const due = [...this.frameCallbacks.values()];
    this.frameCallbacks.clear();
    due.forEach((callback) => callback());
  }
  seekTo(t: number) {
    this.currentTime = t;
    this.seeking = false;
    this.dispatchEvent(new Event("seeked"));
  }
  play(events: string[]) {
    this.paused = false;
    events.forEach((type) => this.dispatchEvent(new Event(type)));
  }
}

function setup() {
  const drawn: number[] = [];
  const video = new FakeVideo();
  const canvas = Object.assign(document.createElement("div"), {
    width: 0,
    height: 0,
    getContext: () => ({ drawImage: (source: FakeVideo) => drawn.push(source.currentTime) }),
  });
  const hold = new FrameHold(canvas as unknown as HTMLCanvasElement);
  const holding = () => canvas.classList.contains("holding");
  return { video, hold, drawn, holding, cover: () => hold.cover(video as unknown as HTMLVideoElement) };
}

afterEach(() => {
  vi.useRealTimers();
});

describe("the held frame", () => {
  it("shows a paused video's frame, and the frame of every seek, for as long as it stays paused", () => {
    const { video, drawn, holding, cover } = setup();
    cover();
    video.seekTo(20);
    video.present();
    video.seekTo(40);
    expect([holding(), drawn]).toEqual([true, [3, 20, 40]]);
  });

  it.each([
    ["play", "playing"],
    // WebKit may leave a playing video "waiting" without ever sending "playing".
    ["play", "waiting"],
  ])("goes once the playing video has presented two frames of its own (%s, %s)", (...events) => {
    const { video, holding, cover } = setup();
    cover();
    video.play(events);
    video.present();
    expect(holding()).toBe(true);
    video.present();
    expect(holding()).toBe(false);
  });

  it("over a seek while playing, counts only frames presented after the seek", () => {
    const { video, holding, cover } = setup();
    video.paused = false;
    video.seeking = true;
    cover();
    video.present();
    video.present();
    expect(holding()).toBe(true);
    video.seekTo(30);
    video.present();
    video.present();
    expect(holding()).toBe(false);
  });

  it("goes once a playing video that reports no frames has played on from where its seek landed", () => {
    vi.useFakeTimers({ toFake: ["requestAnimationFrame", "cancelAnimationFrame", "setTimeout", "clearTimeout"] });
    const { video, holding, cover } = setup();
    cover();
    video.play(["play", "playing"]);
    video.seekTo(30);
    video.currentTime = 30.05;
    vi.advanceTimersToNextFrame();
    expect(holding()).toBe(true);
    video.currentTime = 30.1;
    vi.advanceTimersToNextFrame();
    expect(holding()).toBe(false);
  });

  it("is not shown for a video with no frame yet, and ends at once when asked", () => {
    const first = setup();
    first.video.readyState = 1;
    first.cover();
    expect(first.holding()).toBe(false);
    const second = setup();
    second.cover();
    second.hold.end();
    expect(second.holding()).toBe(false);
  });
});
