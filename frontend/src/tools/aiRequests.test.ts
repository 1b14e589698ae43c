import { afterEach, describe, expect, it, vi } from "vitest";
import { evenWords, memoryStorage, storeWithMedia, word } from "../core/testFixtures";
import {
  applyAllFillers,
  clipOutputPath,
  clipRequest,
  clipSeconds,
  detectFillers,
  exportClip,
  fillerRequest,
  findClips,
  safeClipName,
} from "./aiRequests";
import { createAiSettingsStore, type ProviderId } from "./aiSettingsStore";
import { ADVICE } from "../ui/advice";

const host = { encryptString: async (d: string) => d, decryptString: async (e: string) => e };
const WORDS = [word("So", 0, 0.4), word("um", 0.5, 0.8), word("yes", 0.9, 1.3)];

function aiStore(provider: ProviderId = "ollama", custom = "") {
  const ai = createAiSettingsStore(host, memoryStorage());
  ai.setDefaultProvider(provider);
  ai.setCustomFillerWords(custom);
  ai.setProviderConfig("openai", { apiKey: "sk-o" });
  return ai;
}

const answer = (status: number, body: unknown) =>
  vi.fn(async () => new Response(typeof body === "string" ? body : JSON.stringify(body), { status }));

afterEach(() => vi.restoreAllMocks());

describe("AI request members", () => {
  it.each([
    ["ollama", "", { provider: "ollama", model: "llama3", base_url: "http://localhost:11434" }],
    ["openai", "okay, alright", { provider: "openai", model: "gpt-4o", api_key: "sk-o", custom_filler_words: "okay, alright" }],
    ["claude", "", { provider: "claude", model: "claude-sonnet-4-20250514" }],
  ] as const)("for %s leave out empty keys, addresses and filler words", (provider, custom, members) => {
    const body = fillerRequest(WORDS, aiStore(provider, custom).getState());
    expect(body).toEqual({
      transcript: "So um yes",
      words: [
        { index: 0, word: "So" },
        { index: 1, word: "um" },
        { index: 2, word: "yes" },
      ],
      ...members,
    });
  });

  it("sends timed words and the target length for clips", () => {
    const body = clipRequest(WORDS.slice(0, 2), aiStore("claude").getState());
    expect(body).toEqual({
      transcript: "So um",
      words: [
        { index: 0, word: "So", start: 0, end: 0.4 },
        { index: 1, word: "um", start: 0.5, end: 0.8 },
      ],
      provider: "claude",
      model: "claude-sonnet-4-20250514",
      target_duration: 60,
    });
  });
});

describe("filler detection and clip requests", () => {
  const run = (fetchImpl: typeof fetch, ai = aiStore()) => ({ ai, words: WORDS, backendUrl: "http://svc", fetchImpl });

  it("stores the answer and ends the busy state", async () => {
    const ai = aiStore();
    const fetchImpl = answer(200, { fillerWords: [{ index: 1, word: "um", reason: "hesitation" }] });
    const busy: string[] = [];
    ai.subscribe((s) => busy.push(`${s.isProcessing}:${s.processingMessage}`));
    expect(await detectFillers(run(fetchImpl, ai))).toBeNull();
    expect(fetchImpl).toHaveBeenCalledWith("http://svc/ai/filler-removal", expect.objectContaining({ method: "POST" }));
    expect(ai.getState().fillerResult?.fillerWords).toHaveLength(1);
    expect([busy[0], busy.at(-1)]).toEqual(["true:Detecting filler words...", "false:"]);
  });

  it.each([
    ["an error member", answer(502, { error: "Ollama error (404): model not found" }), "Ollama error (404): model not found"],
    ["another body", answer(500, "<html>"), "Filler detection failed (500)"],
    ["a transport failure", vi.fn(async () => Promise.reject(new TypeError("Load failed"))), "Load failed"],
    ["a failure without message", vi.fn(async () => Promise.reject(new Error(""))), "Filler detection failed"],
  ])("shows %s and keeps the earlier result", async (_, fetchImpl, shown) => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const ai = aiStore();
    ai.setFillerResult({ fillerWords: [] });
    expect(await detectFillers(run(fetchImpl as typeof fetch, ai))).toBe(shown);
    expect(ai.getState()).toMatchObject({ fillerResult: { fillerWords: [] }, isProcessing: false });
  });

  it("sends nothing without words", async () => {
    const fetchImpl = answer(200, {});
    expect(await detectFillers({ ...run(fetchImpl), words: [] })).toBeNull();
    expect(fetchImpl).not.toHaveBeenCalled();
  });

  it("replaces the suggestions on success, clears them for an answer with none, keeps them on failure", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const ai = aiStore();
    const clip = { title: "Hook", startTime: 1, endTime: 30, reason: "strong" };
    await findClips(run(answer(200, { clips: [clip] }), ai));
    expect(ai.getState().clipSuggestions).toEqual([clip]);
    expect(await findClips(run(answer(422, {}), ai))).toBe("Clip creation failed (422)");
    expect(ai.getState().clipSuggestions).toEqual([clip]);
    await findClips(run(answer(200, { clips: [] }), ai));
    expect(ai.getState().clipSuggestions).toEqual([]);
  });
});

describe("Apply All", () => {
  it("cuts each named word, highest first, skipping indices outside the words and spans too short, as one undo step", () => {
    const words = evenWords(15);
    words[5] = word("uh", 5, 5.005);
    const editor = storeWithMedia(20, words);
    editor.addZone("cut", 14, 14.5);
    const ai = aiStore();
    const fillerWords = [3, 12, 7, 7, 5, 40, -1].map((index) => ({ index, word: "um", reason: "hesitation" }));
    ai.setFillerResult({ fillerWords });
    applyAllFillers(editor, ai);
    expect(editor.getState().cutRanges.map(({ start, end }) => [start, end])).toEqual([
      [14, 14.5],
      [12, 12.8],
      [7, 7.8],
      [7, 7.8],
      [3, 3.8],
    ]);
    expect(ai.getState().fillerResult).toBeNull();
    editor.undo();
    expect(editor.getState().cutRanges).toHaveLength(1);
  });

  it.each([
    [false, [[2, 2.8]]],
    [true, [[2, 2.8], [1, 1.8]]],
  ])("cuts repeats that may have been meant only when chosen (chosen: %s)", (chosen, cuts) => {
    const editor = storeWithMedia(10, evenWords(5));
    const ai = aiStore();
    ai.setCutPossibleRepetitions(chosen);
    ai.setFillerResult({
      fillerWords: [
        { index: 1, word: "five", reason: "possible repetition", possible: true },
        { index: 2, word: "um", reason: "hesitation" },
      ],
    });
    applyAllFillers(editor, ai);
    expect(editor.getState().cutRanges.map(({ start, end }) => [start, end])).toEqual(cuts);
  });

  it("keeps earlier edits undoable after a list longer than the history", () => {
    const editor = storeWithMedia(400, evenWords(300));
    editor.addZone("mute", 0, 1);
    const ai = aiStore();
    ai.setFillerResult({ fillerWords: Array.from({ length: 300 }, (_, index) => ({ index, word: "w", reason: "r" })) });
    applyAllFillers(editor, ai);
    editor.undo();
    expect(editor.getState().cutRanges).toEqual([]);
    editor.undo();
    expect(editor.getState().muteRanges).toEqual([]);
  });
});

describe("clip export", () => {
  it.each([
    ["/media/talks/talk.mp4", "Why it matters!", "/media/talks/Why_it_matters__clip.mp4"],
    ["C:\\Videos\\talk.mp4", "Ça va", "C:\\Videos\\_a_va_clip.mp4"],
    ["/m/a.mp4", "x".repeat(60), `/m/${"x".repeat(40)}_clip.mp4`],
    ["/m/a.mp4", "../../etc/passwd", "/m/______etc_passwd_clip.mp4"],
  ])("puts a clip of %s titled %s at %s", (videoPath, title, expected) => {
    expect(clipOutputPath(videoPath, title)).toBe(expected);
  });

  it("keeps one character per replaced character", () => {
    expect(safeClipName("One two three!")).toBe("One_two_three_");
  });

  it("exports the suggestion's span by stream copy and says where it went", async () => {
    const fetchImpl = answer(200, { output_path: "/m/Hook_clip.mp4" });
    const clip = { title: "Hook", startTime: 2, endTime: 25.5, reason: "" };
    expect((await exportClip(clip, "/m/a.mp4", "http://svc", fetchImpl)).text).toBe("Clip exported to: /m/Hook_clip.mp4");
    const [url, init] = fetchImpl.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe("http://svc/export");
    expect(JSON.parse(init.body as string)).toEqual({
      input_path: "/m/a.mp4",
      output_path: "/m/Hook_clip.mp4",
      keep_segments: [{ start: 2, end: 25.5 }],
      mode: "fast",
      format: "mp4",
    });
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(await exportClip(clip, "/m/a.mp4", "http://svc", answer(500, { detail: "disk full" }))).toEqual({
      title: "Clip not exported",
      text: ADVICE.clipNotExported.sentence,
      details: "Export failed: disk full",
    });
  });

  it.each([
    [10, 45.5, "36s"],
    [10, 45.4, "35s"],
  ])("shows a clip from %s to %s as %s", (startTime, endTime, shown) => {
    expect(clipSeconds({ title: "", startTime, endTime, reason: "" })).toBe(shown);
  });
});
