import { beforeEach, describe, expect, it, vi } from "vitest";
import { type EditorStore } from "../core/editorStore";
import { emptyStore, SERVICE_URL } from "../core/testFixtures";
import type { Word } from "../core/transcript";
import { reTranscribeSelection } from "./reTranscribe";

const words: Word[] = Array.from({ length: 15 }, (_, i) => ({ word: `w${i}`, start: i, end: i + 0.8, confidence: 0.9 }));
const fresh = (texts: string[], from: number): Word[] =>
  texts.map((word, i) => ({ word, start: from + i * 0.5, end: from + i * 0.5 + 0.4, confidence: 0.8 }));

let store: EditorStore;
beforeEach(() => {
  store = emptyStore();
  store.loadVideo("/media/talk.wav");
  store.setTranscription({ words, segments: [{ id: 0, start: 0, end: 15, text: "", words }], language: "en" });
  store.setSelectedWordIndices([12, 10, 11]);
});

describe("re-transcribing a stretch", () => {
  it("asks for the stretch in source times and splices five words in for three", async () => {
    const fetchImpl = vi.fn(async () => Response.json({ words: fresh(["a", "b", "c", "d", "e"], 10) }));
    await reTranscribeSelection(store, fetchImpl as unknown as typeof fetch);
    const [url, init] = fetchImpl.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe(`${SERVICE_URL}/transcribe/segment`);
    expect(JSON.parse(init.body as string)).toEqual({ file_path: "/media/talk.wav", start: 10, end: 12.8 });
    const state = store.getState();
    expect(state.words.map((w) => w.word).slice(9, 16)).toEqual(["w9", "a", "b", "c", "d", "e", "w13"]);
    expect(state.words).toHaveLength(17);
    expect(state.segments).toHaveLength(1);
    expect(state.selectedWordIndices).toEqual([]);
  });

  it.each([
    ["a detail", Response.json({ detail: "model failed" }, { status: 500, statusText: "Internal Server Error" }), "Re-transcribe failed: model failed"],
    ["the status text", new Response("oops", { status: 503, statusText: "Service Unavailable" }), "Re-transcribe failed: Service Unavailable"],
  ])("a failure names %s and changes nothing", async (_name, response, message) => {
    const before = store.getState();
    await expect(reTranscribeSelection(store, (async () => response) as typeof fetch)).rejects.toThrow(message);
    expect(store.getState().words).toBe(before.words);
    expect(store.getState().selectedWordIndices).toEqual([12, 10, 11]);
  });

  it("drops an answer that arrives after the transcript changed", async () => {
    let answer: (r: Response) => void = () => {};
    const pending = reTranscribeSelection(store, (() => new Promise((resolve) => (answer = resolve))) as typeof fetch);
    store.updateWordText(0, "changed");
    answer(Response.json({ words: fresh(["x"], 10) }));
    await pending;
    expect(store.getState().words).toHaveLength(15);
  });
});
