import { describe, expect, it } from "vitest";
import { createEditorStore } from "./editorStore";
import { memoryStorage, word } from "./testFixtures";
import { quietestPoint, wordCutRange, type SoundLevels } from "./wordCut";

// "so" 0–1, a 1 s pause, "um" 2–2.4, a 0.6 s pause, "today" 3–4.
const words = [word("so", 0, 1), word("um", 2, 2.4), word("today", 3, 4)];
const plain = { tightenPausesSeconds: null, levels: null };

/** Levels at 1 kHz: loud everywhere except the given quiet moments (in seconds). */
function levels(quiet: number[], seconds = 5): SoundLevels {
  const samples = new Float32Array(seconds * 1000).fill(0.5);
  for (const t of quiet) samples[Math.round(t * 1000)] = 0.01;
  return { samples, sampleRate: 1000 };
}

describe("the range a word deletion cuts", () => {
  it("is exactly the words' span, pauses around them kept", () => {
    expect(wordCutRange(words, 1, 1, plain)).toEqual({ start: 2, end: 2.4 });
  });

  it.each([
    ["both pauses long: split evenly", 0.3, 1, 1, { start: 1.15, end: 2.85 }],
    ["a limit above the joined pause changes nothing", 2, 1, 1, { start: 2, end: 2.4 }],
    ["a short pause on one side is kept whole", 1.2, 1, 1, { start: 1.6, end: 2.4 }],
    ["the first word has no pause before it to join", 0.3, 0, 0, { start: 0, end: 1 }],
    ["the last word has no pause after it to join", 0.3, 2, 2, { start: 3, end: 4 }],
  ])("tightened: %s", (_case, limit, first, last, expected) => {
    const range = wordCutRange(words, first, last, { tightenPausesSeconds: limit, levels: null });
    expect(range.start).toBeCloseTo(expected.start, 9);
    expect(range.end).toBeCloseTo(expected.end, 9);
  });

  it("moves each joint to the quietest point within 40 ms outside the words", () => {
    const range = wordCutRange(words, 1, 1, { tightenPausesSeconds: null, levels: levels([1.97, 2.43, 2.45]) });
    expect(range.start).toBeCloseTo(1.97, 9);
    expect(range.end).toBeCloseTo(2.43, 9);
  });

  it("never moves a joint into a kept word", () => {
    const close = [word("a", 0, 1), word("b", 1.01, 1.5), word("c", 1.52, 2)];
    const range = wordCutRange(close, 1, 1, { tightenPausesSeconds: null, levels: levels([0.98, 1.54]) });
    expect(range).toEqual({ start: 1.01, end: 1.5 });
  });

  it.each([
    ["moved into the neighbours to their quietest points", [0.995, 1.508], { start: 0.995, end: 1.508 }],
    ["nothing quieter within 10 ms keeps the boundary", [0.98, 1.52], { start: 1, end: 1.5 }],
    ["never into the deleted word, which the cut must hold whole", [1.003, 1.497], { start: 1, end: 1.5 }],
  ])("between touching words the joint stays at their boundary: %s", (_case, quiet, expected) => {
    const touching = [word("a", 0, 1), word("b", 1, 1.5), word("c", 1.5, 2)];
    const range = wordCutRange(touching, 1, 1, { tightenPausesSeconds: null, levels: levels(quiet) });
    expect(range.start).toBeCloseTo(expected.start, 9);
    expect(range.end).toBeCloseTo(expected.end, 9);
  });

  it.each([
    ["searching later", 1, 1.04, levels([1.02, 1.03]), 1.02],
    ["searching earlier", 1, 0.96, levels([0.97, 0.98]), 0.98],
    ["nothing quieter keeps the edge", 1, 1.04, levels([]), 1],
    ["outside the levels keeps the edge", 9, 9.04, levels([]), 9],
  ])("the quietest point %s", (_case, from, to, sound, expected) => {
    expect(quietestPoint(sound, from, to)).toBeCloseTo(expected, 9);
  });
});

describe("deleting words in the store", () => {
  it("tightens by the stored setting, places joints by the waveform, and undoes in one step", () => {
    const store = createEditorStore({ settings: memoryStorage({ "quillcut:tightenPauses": "true", "quillcut:tightenPausesMs": "300" }) });
    store.loadVideo("/media/talk.mp4");
    store.setDuration(5);
    store.setTranscription({ words, segments: [{ id: 0, start: 0, end: 4, text: "so um today", words }], language: "en" });
    store.setWaveform(levels([]));
    store.setSelectedWordIndices([1]);
    store.deleteSelectedWords();
    const [only] = store.getState().cutRanges;
    expect([only.start, only.end]).toEqual([1.15, 2.85]);
    expect(store.getState().selectedWordIndices).toEqual([]);
    store.undo();
    expect(store.getState().cutRanges).toEqual([]);
  });
});
