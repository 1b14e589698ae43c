import { beforeEach, describe, expect, it, vi } from "vitest";
import { type EditorStore } from "../core/editorStore";
import { emptyStore, SERVICE_URL } from "../core/testFixtures";
import type { Word } from "../core/transcript";
import { realignCorrection } from "./realign";

const at = (word: string, start: number, end: number, speaker?: string): Word => ({ word, start, end, confidence: 0.9, ...(speaker ? { speaker } : {}) });
const first = [at("so", 0, 0.4, "A"), at("coldhearted", 0.4, 1.2, "A"), at("man", 1.2, 1.6, "A")];
const second = [at("then", 3, 3.4, "B"), at("left", 3.4, 4, "B")];

let store: EditorStore;
beforeEach(() => {
  store = emptyStore();
  store.loadVideo("/media/talk.wav");
  const segments = [
    { id: 0, start: 0, end: 1.6, text: "so coldhearted man", words: first },
    { id: 1, start: 3, end: 4, text: "then left", words: second },
  ];
  store.setTranscription({ words: [...first, ...second], segments, language: "en" });
  store.updateWordText(1, "cold hearted");
});

describe("aligning a corrected word again", () => {
  it("sends the word with its neighbours and takes their new edges, the corrected word split in two, segments kept", async () => {
    const aligned = [at("so", 0, 0.45), at("cold", 0.45, 0.8), at("hearted", 0.8, 1.25), at("man", 1.25, 1.6)];
    const fetchImpl = vi.fn(async () => Response.json({ words: aligned }));
    await realignCorrection(store, 1, fetchImpl as unknown as typeof fetch);
    const [url, init] = fetchImpl.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe(`${SERVICE_URL}/transcribe/align`);
    const sent = JSON.parse(init.body as string);
    expect(sent.language).toBe("en");
    expect(sent.words.map((w: Word) => w.word)).toEqual(["so", "cold hearted", "man"]);
    const { words, segments } = store.getState();
    expect(words.map((w) => [w.word, w.start, w.end, w.speaker])).toEqual([
      ["so", 0, 0.45, "A"], ["cold", 0.45, 0.8, "A"], ["hearted", 0.8, 1.25, "A"], ["man", 1.25, 1.6, "A"],
      ["then", 3, 3.4, "B"], ["left", 3.4, 4, "B"],
    ]);
    expect(segments.map((s) => [s.text, s.globalStartIndex])).toEqual([["so cold hearted man", 0], ["then left", 4]]);
  });

  it.each([
    ["the transcript changed meanwhile", () => store.updateWordText(4, "than"), [at("so", 0, 0.4), at("cold", 0.4, 0.8), at("hearted", 0.8, 1.2), at("man", 1.2, 1.6)]],
    ["the answer does not match the words", () => {}, [at("so", 0, 0.4), at("coldhearted", 0.4, 1.2), at("man", 1.2, 1.6)]],
  ])("drops an answer when %s", async (_case, meanwhile, answer) => {
    let reply: (r: Response) => void = () => {};
    const pending = realignCorrection(store, 1, (() => new Promise((resolve) => (reply = resolve))) as typeof fetch);
    meanwhile();
    const before = store.getState().words;
    reply(Response.json({ words: answer }));
    await pending;
    expect(store.getState().words).toBe(before);
  });

  it("names the service's reason when it fails", async () => {
    const failing = (async () => Response.json({ detail: "no sound" }, { status: 422 })) as typeof fetch;
    await expect(realignCorrection(store, 1, failing)).rejects.toThrow("Re-align failed: no sound");
  });
});
