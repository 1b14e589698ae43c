import { createEditorStore, type EditorStore } from "./editorStore";
import { checkLoadableRecord, type LoadableRecord } from "./projectFile";
import type { Word } from "./transcript";

/** A settings or session storage held in memory. */
export function memoryStorage(entries: Record<string, string> = {}): Storage {
  const items = new Map(Object.entries(entries));
  return {
    get length() {
      return items.size;
    },
    key: (index) => [...items.keys()][index] ?? null,
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => void items.set(key, String(value)),
    removeItem: (key) => void items.delete(key),
    clear: () => items.clear(),
  };
}

export function word(text: string, start: number, end: number, speaker?: string): Word {
  return speaker === undefined ? { word: text, start, end, confidence: 0.9 } : { word: text, start, end, confidence: 0.9, speaker };
}

/** Words one second apart, each 0.8 s long: word i runs from i to i + 0.8. */
export function evenWords(count: number): Word[] {
  return Array.from({ length: count }, (_, i) => word(`w${i}`, i, i + 0.8));
}

/** The moment the tests' stores take as now: 2026-12-14T08:04:19.000Z. */
export const fixedNow = () => Date.UTC(2026, 11, 14, 8, 4, 19);

export function emptyStore(now = fixedNow): EditorStore {
  return createEditorStore({ settings: memoryStorage(), now });
}

/** A store with media open, its length known and, when given, a transcript of one segment. */
export function storeWithMedia(duration: number, words: Word[] = [], now = fixedNow): EditorStore {
  const store = emptyStore(now);
  store.loadVideo("/media/talk.mp4");
  store.setDuration(duration);
  if (words.length > 0) {
    store.setTranscription({
      words,
      segments: [{ id: 0, start: words[0].start, end: words[words.length - 1].end, text: "", words }],
      language: "en",
    });
  }
  return store;
}

/** A small deterministic random source, so property cases repeat exactly. */
export function seededRandom(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

/** A record checked as loading checks it; the test fails when it is refused. */
export function loadable(value: unknown): LoadableRecord {
  const checked = checkLoadableRecord(value);
  if (!checked.ok) throw new Error(checked.error);
  return checked.value;
}
