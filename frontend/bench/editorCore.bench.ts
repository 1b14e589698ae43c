import { bench, describe } from "vitest";
import { autosavePayload } from "../src/core/autosave";
import { buildOutputTimeline } from "../src/core/outputTimeline";
import { documentSnapshot, liveSnapshotReader } from "../src/core/documentSnapshot";
import type { CutRange } from "../src/core/documentModel";
import { createEditorStore } from "../src/core/editorStore";
import { deletedWordIndices, keptSpans } from "../src/core/keepSegments";
import type { Word } from "../src/core/transcript";

/** A transcript of `count` words with one cut per 15 words, each cut holding a few words whole. */
function transcript(count: number) {
  const words: Word[] = Array.from({ length: count }, (_, i) => ({
    word: `word${i}`,
    start: i * 0.36,
    end: i * 0.36 + 0.3,
    confidence: 0.9,
    speaker: i % 400 < 200 ? "S1" : "S2",
  }));
  const cuts: CutRange[] = Array.from({ length: Math.floor(count / 15) }, (_, c) => {
    const first = c * 15 + 3;
    return { id: `cut_${c + 1}`, start: words[first].start - 0.02, end: words[first + 2].end + 0.02 };
  });
  const duration = words[count - 1].end + 5;
  const store = createEditorStore({ settings: window.localStorage });
  store.loadVideo("/media/three-hour-talk.mp4");
  store.setDuration(duration);
  store.setTranscription({ words, segments: [{ id: 0, start: 0, end: duration, text: "", words }], language: "en" });
  for (const cut of cuts) store.addZone("cut", cut.start, cut.end);
  return { words, cuts: store.getState().cutRanges, duration, store };
}

/** The cut-by-word scan: every cut range tested against every word, in cut order. */
function scanDeletedWords(words: readonly Word[], cuts: readonly CutRange[]): number[] {
  const seen = new Set<number>();
  const result: number[] = [];
  for (const cut of cuts) {
    for (let i = 0; i < words.length; i++) {
      if (words[i].start >= cut.start && words[i].end <= cut.end && !seen.has(i)) {
        seen.add(i);
        result.push(i);
      }
    }
  }
  return result;
}

function scanKeepSegments(words: readonly Word[], cuts: readonly CutRange[]) {
  const deleted = new Set(scanDeletedWords(words, cuts));
  const segments: { start: number; end: number }[] = [];
  let runStart: number | null = null;
  words.forEach((word, i) => {
    if (!deleted.has(i)) runStart ??= word.start;
    else if (runStart !== null) {
      segments.push({ start: runStart, end: words[i - 1].end });
      runStart = null;
    }
  });
  if (runStart !== null) segments.push({ start: runStart, end: words[words.length - 1].end });
  return segments;
}

const large = transcript(30_000);
const small = transcript(3_000);
const LARGE = "30,000 words, 2,000 cuts";
const SMALL = "3,000 words, 200 cuts";
const SCAN = "cut-by-word scan, 30,000 words, 2,000 cuts";

describe("keptSpans", () => {
  bench(LARGE, () => void keptSpans(large.cuts, large.duration));
  bench(SMALL, () => void keptSpans(small.cuts, small.duration));
  // The runs of kept words the export used to be computed from, as the baseline.
  bench(SCAN, () => void scanKeepSegments(large.words, large.cuts), { iterations: 5, time: 0 });
});

describe("deletedWordIndices", () => {
  bench(LARGE, () => void deletedWordIndices(large.words, large.cuts));
  bench(SMALL, () => void deletedWordIndices(small.words, small.cuts));
  bench(SCAN, () => void scanDeletedWords(large.words, large.cuts), { iterations: 5, time: 0 });
});

describe("buildOutputTimeline", () => {
  bench(LARGE, () => void buildOutputTimeline({ duration: large.duration, cutRanges: large.cuts, speedRanges: [] }));
  bench(SMALL, () => void buildOutputTimeline({ duration: small.duration, cutRanges: small.cuts, speedRanges: [] }));
});

describe("one cut plus undo", () => {
  const cutAndUndo = (store: typeof large.store, duration: number) => () => {
    store.addZone("cut", duration - 4, duration - 3);
    store.undo();
  };
  bench(LARGE, cutAndUndo(large.store, large.duration));
  bench(SMALL, cutAndUndo(small.store, small.duration));
});

describe("whole document snapshot", () => {
  bench(LARGE, () => void documentSnapshot(large.store.getState()));
  bench(SMALL, () => void documentSnapshot(small.store.getState()));
});

describe("autosave text after one cut", () => {
  const cutThenSave = (store: typeof large.store, duration: number) => () => {
    store.addZone("cut", duration - 4, duration - 3);
    void autosavePayload(store.getState(), 1);
    store.undo();
  };
  bench(LARGE, cutThenSave(large.store, large.duration));
  bench(SMALL, cutThenSave(small.store, small.duration));
});

describe("live snapshot after one cut", () => {
  const cutThenRead = (store: typeof large.store, duration: number) => {
    const read = liveSnapshotReader();
    read(store.getState());
    return () => {
      store.addZone("cut", duration - 4, duration - 3);
      read(store.getState());
      store.undo();
    };
  };
  bench(LARGE, cutThenRead(large.store, large.duration));
  bench(SMALL, cutThenRead(small.store, small.duration));
});
