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

/** The address the tests' stores were given for the processing service. */
export const SERVICE_URL = "http://127.0.0.1:8123";

export function emptyStore(now = fixedNow): EditorStore {
  return createEditorStore({ settings: memoryStorage(), now, backendUrl: SERVICE_URL });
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

/** A store holding one of everything a project carries. */
export function storeWithEverything(): EditorStore {
  const words = [word("Hello", 0, 0.5, "S1"), word("there", 0.6, 1, "S1"), word("friend", 1.5, 2, "S2")];
  const store = storeWithMedia(30);
  store.setTranscription({
    words,
    segments: [
      { id: 0, start: 0, end: 1, text: "Hello there", words: words.slice(0, 2), speaker: "S1" },
      { id: 1, start: 1.5, end: 2, text: "friend", words: words.slice(2), speaker: "S2" },
    ],
    language: "en",
  });
  store.setTranscriptionModel("base");
  store.setExportedAudioPath("/out/a.wav");
  store.addZone("cut", 0.6, 1);
  store.applySilenceTrimGroup(undefined, [{ start: 2, end: 3, duration: 1 }], { minSilenceMs: 300, silenceDb: -40, preBufferMs: 0, postBufferMs: 0 });
  store.addZone("mute", 3, 4);
  store.addZone("gain", 4, 5, 6);
  store.addZone("speed", 5, 6, 1.5);
  store.setGlobalGainDb(-3);
  store.addTimelineMarker(10, "Intro");
  store.setZoomConfig({ enabled: true, zoomFactor: 1.5 });
  store.addAdditionalClip("/clips/outro.mp4");
  store.setBackgroundMusic({ path: "/m.mp3", volumeDb: -10, duckingEnabled: true, duckingDb: 6, duckingAttackMs: 10, duckingReleaseMs: 200 });
  const track = { offset: 0, placedBy: "matched sound", gainDb: 0, muted: false, channel: null } as const;
  store.setTracks([{ ...track, path: "/media/host.wav", speaker: "S1" }, { ...track, path: "/media/guest.wav", speaker: "S2", offset: -0.75 }], store.getState().videoPath!);
  return store;
}
