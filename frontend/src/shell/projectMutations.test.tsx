import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { PlaybackContext } from "../playback/playbackContext";
import { PlaybackEngine } from "../playback/playbackEngine";
import { EditorStoreContext } from "../core/editorContext";
import { ErrorBoundary } from "./ErrorBoundary";
import { render, type Rendered } from "../testing/render";
import { stubLayout } from "../testing/layout";
import { MarkersPanel } from "../timeline/MarkersPanel";
import { ZoneEditorPanel } from "../timeline/ZoneEditorPanel";
import { AppendClipsPanel } from "../tools/AppendClipsPanel";
import { BackgroundMusicPanel } from "../tools/BackgroundMusicPanel";
import { SilenceTrimmerPanel } from "../tools/SilenceTrimmerPanel";
import { TranscriptView } from "../transcript/TranscriptView";
import type { EditorStore } from "../core/editorStore";
import { parseProjectText, projectRecord, projectText } from "../core/projectFile";
import { storeWithEverything, storeWithMedia } from "../core/testFixtures";

beforeAll(stubLayout);

let view: Rendered | undefined;
afterEach(() => {
  view?.unmount();
  view = undefined;
  vi.restoreAllMocks();
});

/** A project holding one of everything the views show. */
function fullProject(): unknown {
  return JSON.parse(projectText(projectRecord(storeWithEverything().getState(), "2026-01-01T00:00:00.000Z")));
}

/** Deterministic pseudo-random numbers, so that a failing case can be run again. */
function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Stands for 1e400, which JSON reads as Infinity but JavaScript cannot write.
const HUGE = "\u0000huge";
const REPLACEMENTS: unknown[] = [true, false, "12", "", null, -1, 0, 3.5, HUGE, {}, [], { a: 1 }, [1, 2], "x"];

type Container = Record<string, unknown> | unknown[];

/** Every member and entry of the value, as the container holding it and its key. */
function places(value: unknown, found: [Container, string | number][] = []): [Container, string | number][] {
  if (Array.isArray(value)) value.forEach((item, i) => (found.push([value, i]), places(item, found)));
  else if (value && typeof value === "object")
    for (const [key, item] of Object.entries(value)) {
      found.push([value as Container, key]);
      places(item, found);
    }
  return found;
}

/** The project's text after one to three changes: a value replaced, a member removed, an entry doubled. */
function mutated(base: unknown, next: () => number): string {
  const project = structuredClone(base);
  const changes = 1 + Math.floor(next() * 3);
  for (let c = 0; c < changes; c++) {
    const all = places(project);
    const [container, key] = all[Math.floor(next() * all.length)]!;
    const kind = next();
    if (kind < 0.7) (container as Record<string | number, unknown>)[key] = REPLACEMENTS[Math.floor(next() * REPLACEMENTS.length)];
    else if (kind < 0.85 && Array.isArray(container)) container.splice(key as number, 0, container[key as number]);
    else if (Array.isArray(container)) container.splice(key as number, 1);
    else delete (container as Record<string, unknown>)[key as string];
  }
  return JSON.stringify(project).replaceAll(JSON.stringify(HUGE), "1e400");
}

function showViews(store: EditorStore, caught: (message: string) => void) {
  const engine = new PlaybackEngine({ zones: () => store.getState(), setCurrentTime() {}, setIsPlaying() {}, setDuration() {} });
  const host = { openFile: async () => null } as never;
  view = render(
    <ErrorBoundary logError={async (message) => caught(message)} reload={() => {}}>
      <EditorStoreContext.Provider value={store}>
        <PlaybackContext.Provider value={{ media: { current: null }, engine }}>
          <TranscriptView mode={null} modeValues={{ gain: 3, speed: 1.25 }} />
          <MarkersPanel writeClipboard={async () => {}} />
          <ZoneEditorPanel />
          <SilenceTrimmerPanel />
          <AppendClipsPanel host={host} />
          <BackgroundMusicPanel host={host} />
        </PlaybackContext.Provider>
      </EditorStoreContext.Provider>
    </ErrorBoundary>,
  );
}

describe("mutated project files", () => {
  it("are refused with a sentence naming what is wrong, or open, show and save again without the error screen", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const base = fullProject();
    const next = random(19);
    let refused = 0;
    for (let run = 0; run < 250; run++) {
      const text = mutated(base, next);
      const parsed = parseProjectText(text);
      if (!parsed.ok) {
        refused++;
        expect(parsed.error, text).toMatch(/^The (project's|file) .{8,}/);
        continue;
      }
      const store = storeWithMedia(30);
      act(() => void store.loadProject(parsed.value));
      const failures: string[] = [];
      showViews(store, (message) => failures.push(message));
      expect(failures, text).toEqual([]);
      view?.unmount();
      view = undefined;
      // What opened must save and open again: a value that saves as something else loses the project.
      const { videoPath } = store.getState();
      if (videoPath) expect(parseProjectText(projectText(projectRecord(store.getState(), "t"))).ok, text).toBe(true);
    }
    // Both ways are exercised, not only one.
    expect(refused).toBeGreaterThan(20);
    expect(refused).toBeLessThan(240);
    // 250 projects drawn by six views take seconds, more on a busy machine.
  }, 60_000);
});
