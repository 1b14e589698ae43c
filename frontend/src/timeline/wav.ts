import type { SoundLevels } from "../core/wordCut";

/** The decoded waveform of the open media: the first channel as floats in -1..1. */
export interface WaveformData {
  samples: Float32Array;
  sampleRate: number;
  duration: number;
}

function tag(view: DataView, offset: number): string {
  return String.fromCharCode(
    view.getUint8(offset),
    view.getUint8(offset + 1),
    view.getUint8(offset + 2),
    view.getUint8(offset + 3),
  );
}

/** Reads a 16-bit PCM RIFF/WAVE file; any channel count and rate, only the first channel kept. */
export function decodeWav(buffer: ArrayBuffer): WaveformData {
  if (buffer.byteLength < 44) throw new Error("WAV file too small");
  const view = new DataView(buffer);
  if (tag(view, 0) !== "RIFF" || tag(view, 8) !== "WAVE") throw new Error("Not a RIFF/WAVE file");

  let fmtOffset = -1;
  let dataOffset = -1;
  let dataSize = 0;
  let offset = 12;
  while (offset + 8 <= buffer.byteLength) {
    const id = tag(view, offset);
    const size = view.getUint32(offset + 4, true);
    const body = offset + 8;
    if (id === "fmt ") fmtOffset = body;
    if (id === "data") {
      dataOffset = body;
      dataSize = size;
      break;
    }
    offset = body + size + (size % 2);
  }
  if (fmtOffset < 0 || dataOffset < 0) throw new Error("Missing WAV fmt/data chunk");
  if (fmtOffset + 16 > buffer.byteLength) throw new Error("WAV format chunk is cut short");

  const format = view.getUint16(fmtOffset, true);
  const channels = view.getUint16(fmtOffset + 2, true);
  const sampleRate = view.getUint32(fmtOffset + 4, true);
  const bits = view.getUint16(fmtOffset + 14, true);
  if (format !== 1 || bits !== 16) throw new Error(`Unsupported WAV format (format=${format}, bits=${bits})`);
  if (channels < 1) throw new Error("Invalid channel count in WAV");
  // A rate of zero would make every time on the timeline infinite.
  if (sampleRate < 1) throw new Error("Invalid sample rate in WAV");
  if (dataOffset + dataSize > buffer.byteLength) throw new Error("WAV data chunk runs past the end of the file");

  const frameBytes = channels * 2;
  const frames = Math.floor(dataSize / frameBytes);
  const samples = new Float32Array(frames);
  for (let i = 0; i < frames; i++) samples[i] = view.getInt16(dataOffset + i * frameBytes, true) / 32768;
  return { samples, sampleRate, duration: frames / sampleRate };
}

/** How long decoded sound lasts: one level per frame. */
export const levelsDuration = (levels: SoundLevels) => levels.samples.length / levels.sampleRate;

/** The lowest and highest sample in [t0, t1) seconds; both start at 0, so strokes cross the centre. */
export function columnPeak(samples: ArrayLike<number>, sampleRate: number, t0: number, t1: number): [number, number] {
  const i0 = Math.max(0, Math.floor(t0 * sampleRate));
  const i1 = Math.min(Math.ceil(t1 * sampleRate), samples.length);
  let low = 0;
  let high = 0;
  for (let i = i0; i < i1; i++) {
    const sample = samples[i]!;
    if (sample < low) low = sample;
    if (sample > high) high = sample;
  }
  return [low, high];
}
