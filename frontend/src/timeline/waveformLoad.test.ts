import { describe, expect, it, vi } from "vitest";
import type { WaveformData } from "./wav";
import { serviceClient } from "../platform/serviceClient";
import { monoWav } from "../testing/wav";
import { startWaveformLoad, type WaveformLoadDeps } from "./waveformLoad";
import { ADVICE } from "../ui/advice";

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

function load(fetchImpl: WaveformLoadDeps["fetch"], videoPath = "/media/my talk.wav") {
  const outcome: { loaded?: WaveformData; failed?: [string, string] } = {};
  const log = { log: vi.fn(), error: vi.fn() };
  const cancel = startWaveformLoad(
    { backendUrl: "http://127.0.0.1:8123", videoPath },
    { loaded: (d) => (outcome.loaded = d), failed: (text, details) => (outcome.failed = [text, details]) },
    { fetch: fetchImpl, now: () => 0, log },
  );
  return { outcome, log, cancel };
}

const ADDRESS = "http://127.0.0.1:8123/audio/waveform?path=%2Fmedia%2Fmy%20talk.wav";
const UNREADABLE = "The waveform the processing service sent could not be read. Choose Retry to load it again.";

describe("waveform loading", () => {
  it("encodes the path as a URI component", () => {
    expect(serviceClient("http://127.0.0.1:8123").waveformAddress("/a b/ü&(x).wav")).toBe(
      "http://127.0.0.1:8123/audio/waveform?path=%2Fa%20b%2F%C3%BC%26(x).wav",
    );
  });

  it("decodes a good answer", async () => {
    const { outcome } = load(async () => new Response(monoWav([16384, -16384])));
    await flush();
    expect(Array.from(outcome.loaded!.samples)).toEqual([0.5, -0.5]);
  });

  it.each([
    [
      "an HTTP error",
      async () => new Response('{"detail":"moov atom not found"}', { status: 422, statusText: "Unprocessable Entity" }),
      "The processing service could not read the sound of this file. Check that the file plays, then choose Retry.",
      'HTTP 422 Unprocessable Entity: {"detail":"moov atom not found"}',
    ],
    [
      "an unreachable service",
      async () => Promise.reject(new TypeError("Load failed")),
      ADVICE.waveformUnreachable.sentence,
      "Cannot reach the processing service at http://127.0.0.1:8123",
    ],
    ["an empty body", async () => new Response(new ArrayBuffer(0)), UNREADABLE, "Server returned an empty file"],
    ["a body that is no WAV", async () => new Response("x".repeat(50)), UNREADABLE, "Not a RIFF/WAVE file"],
  ])("shows %s as a sentence, the reason and address only as details", async (_name, fetchImpl, text, reason) => {
    const { outcome } = load(fetchImpl as WaveformLoadDeps["fetch"]);
    await flush();
    expect(outcome.failed).toEqual([text, `${reason}\n${ADDRESS}`]);
  });

  it("a superseded load reports nothing and says it was cancelled", async () => {
    let answer: (r: Response) => void = () => {};
    const { outcome, log, cancel } = load(
      (_url, init) =>
        new Promise((resolve, reject) => {
          answer = resolve;
          init?.signal?.addEventListener("abort", () => reject(new DOMException("aborted", "AbortError")));
        }),
    );
    cancel();
    answer(new Response(monoWav([1])));
    await flush();
    expect(outcome).toEqual({});
    expect(log.log).toHaveBeenCalledWith(expect.stringMatching(/^\[WaveformTimeline\] req=\S+ aborted\/cancelled$/));
  });
});
