import { describe, expect, it } from "vitest";
import { columnPeak, decodeWav } from "./wav";

interface Chunk {
  id: string;
  body: Uint8Array;
  /** Declared size when it differs from the body's length. */
  size?: number;
}

function fmt(format: number, channels: number, rate: number, bits: number): Chunk {
  const body = new Uint8Array(16);
  const view = new DataView(body.buffer);
  view.setUint16(0, format, true);
  view.setUint16(2, channels, true);
  view.setUint32(4, rate, true);
  view.setUint16(14, bits, true);
  return { id: "fmt ", body };
}

function pcm(values: number[]): Uint8Array {
  const body = new Uint8Array(values.length * 2);
  values.forEach((v, i) => new DataView(body.buffer).setInt16(i * 2, v, true));
  return body;
}

/** A WAV file made of the given chunks, each padded to even length. */
function wav(chunks: Chunk[], riff = "RIFF"): ArrayBuffer {
  const parts: number[] = [...riff, "\0", "\0", "\0", "\0", ..."WAVE"].map((c) => c.charCodeAt(0));
  for (const chunk of chunks) {
    const size = chunk.size ?? chunk.body.length;
    parts.push(...[...chunk.id].map((c) => c.charCodeAt(0)), size & 255, (size >> 8) & 255, (size >> 16) & 255, size >>> 24);
    parts.push(...chunk.body);
    if (chunk.body.length % 2) parts.push(0);
  }
  return new Uint8Array(parts).buffer;
}

describe("decodeWav", () => {
  it.each([
    ["a 43-byte body", new ArrayBuffer(43), "WAV file too small"],
    ["RIFX", wav([fmt(1, 1, 8000, 16), { id: "data", body: pcm([0, 0, 0, 0]) }], "RIFX"), "Not a RIFF/WAVE file"],
    ["data before fmt", wav([{ id: "data", body: pcm([1, 2, 3, 4]) }, fmt(1, 1, 8000, 16)]), "Missing WAV fmt/data chunk"],
    ["24-bit PCM", wav([fmt(1, 1, 8000, 24), { id: "data", body: pcm([0, 0, 0, 0]) }]), "Unsupported WAV format (format=1, bits=24)"],
    ["32-bit float", wav([fmt(3, 1, 8000, 32), { id: "data", body: pcm([0, 0, 0, 0]) }]), "Unsupported WAV format (format=3, bits=32)"],
    ["no channel", wav([fmt(1, 0, 8000, 16), { id: "data", body: pcm([0, 0, 0, 0]) }]), "Invalid channel count in WAV"],
    ["rate 0", wav([fmt(1, 1, 0, 16), { id: "data", body: pcm([0, 0, 0, 0]) }]), "Invalid sample rate in WAV"],
    ["a data size past the end", wav([fmt(1, 1, 8000, 16), { id: "data", body: pcm([0, 0, 0, 0]), size: 4000 }]), "WAV data chunk runs past the end of the file"],
  ])("refuses %s", (_name, buffer, message) => {
    expect(() => decodeWav(buffer)).toThrow(message);
  });

  it("skips an odd-sized chunk with its pad byte and reads the first channel", () => {
    const stereo = Array.from({ length: 200 }, (_, i) => (i % 2 === 0 ? [-32768, 16384, 0, 100][(i / 2) % 4]! : 7));
    const decoded = decodeWav(
      wav([fmt(1, 2, 100, 16), { id: "LIST", body: new Uint8Array(5) }, { id: "data", body: pcm(stereo) }]),
    );
    expect(decoded.samples.length).toBe(100);
    expect(Array.from(decoded.samples.slice(0, 4))).toEqual([-1, 0.5, 0, 100 / 32768].map(Math.fround));
    expect(decoded.sampleRate).toBe(100);
    expect(decoded.duration).toBe(1);
  });

  it("ignores the odd byte of a mono data chunk", () => {
    const body = new Uint8Array(401);
    expect(decodeWav(wav([fmt(1, 1, 8000, 16), { id: "data", body }])).samples.length).toBe(200);
  });
});

describe("columnPeak", () => {
  const samples = new Float32Array([0.5, -0.25, 0.75, -1]);
  it.each([
    ["a whole column", 0, 4, [-1, 0.75]],
    ["positive samples only", 0, 1, [0, 0.5]],
    ["between two sample instants", 1.2, 1.4, [-0.25, 0]],
    ["an interval past the end", 5, 9, [0, 0]],
  ])("%s", (_name, t0, t1, expected) => {
    expect(columnPeak(samples, 1, t0 as number, t1 as number)).toEqual(expected);
  });
});
