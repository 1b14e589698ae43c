import { beforeEach, describe, expect, it, vi } from "vitest";
import { createEditorStore, type EditorStore } from "./editorStore";
import type { TranscriptionResult } from "./transcript";
import { modelSizeText, TranscriptionRunner } from "./transcriptionRun";

const result: TranscriptionResult = {
  words: [{ word: "hello", start: 0, end: 0.5, confidence: 0.9 }],
  segments: [{ id: 0, start: 0, end: 0.5, text: "hello", words: [{ word: "hello", start: 0, end: 0.5, confidence: 0.9 }] }],
  language: "en",
};

let store: EditorStore;
beforeEach(() => {
  store = createEditorStore({ settings: { getItem: () => null, setItem: () => {} } as unknown as Storage });
  store.loadVideo("/media/a.wav");
  vi.spyOn(console, "error").mockImplementation(() => {});
});

function runner(transcribe: () => Promise<TranscriptionResult>, ensure: () => Promise<unknown> = async () => "Model ready") {
  const alert = vi.fn();
  const statuses: string[] = [];
  store.subscribe((s, p) => s.transcriptionStatus !== p.transcriptionStatus && statuses.push(s.transcriptionStatus));
  return { alert, statuses, runner: new TranscriptionRunner(store, { host: { ensureModel: ensure, transcribe }, alert }) };
}

describe("the transcription run", () => {
  it("shows its steps and fills the store", async () => {
    const { runner: r, statuses } = runner(async () => result);
    await r.run("/media/a.wav", "base");
    expect(statuses).toEqual(["Checking model...", "Downloading base model (~140 MB)...", "Transcribing audio...", ""]);
    const state = store.getState();
    expect([state.words.length, state.transcriptionModel, state.isTranscribing, state.transcriptionProgress]).toEqual([1, "base", false, 100]);
  });

  it.each([
    ["ensure_model fails", async () => result, async () => Promise.reject(new Error("no disk")), "no disk"],
    ["transcribe fails", async () => Promise.reject("Python script failed: boom"), undefined, "Python script failed: boom"],
    ["words without segments", async () => ({ words: result.words, language: "en" }) as unknown as TranscriptionResult, undefined, "The transcription has words but no segments"],
  ])("%s: alert, busy state ends, previous transcript stays", async (_name, transcribe, ensure, reason) => {
    const { runner: r, alert } = runner(transcribe, ensure);
    await r.run("/media/a.wav", "small");
    expect(alert).toHaveBeenCalledWith(`Transcription failed. Check the console for details.\n\n${reason}`);
    expect(store.getState().words).toEqual([]);
    expect(store.getState().isTranscribing).toBe(false);
  });

  it("drops a result for media that is no longer open", async () => {
    let finish: (r: TranscriptionResult) => void = () => {};
    const { runner: r, alert } = runner(() => new Promise((resolve) => (finish = resolve)));
    const pending = r.run("/media/a.wav", "base");
    await Promise.resolve();
    store.loadVideo("/media/b.wav");
    finish(result);
    await pending;
    expect(store.getState().words).toEqual([]);
    expect(alert).not.toHaveBeenCalled();
  });

  it.each([
    ["base", "~140 MB"],
    ["distil-small.en", "~190 MB"],
    ["my-model", "unknown size"],
    ["toString", "unknown size"],
  ])("the size of %s is %s", (model, size) => {
    expect(modelSizeText(model)).toBe(size);
  });
});

describe("undo after a transcription", () => {
  it("takes back the words and the model in one step", async () => {
    const { runner: r } = runner(async () => result);
    await r.run("/media/a.wav", "base");
    store.undo();
    expect([store.getState().words.length, store.getState().transcriptionModel]).toEqual([0, null]);
  });
});
