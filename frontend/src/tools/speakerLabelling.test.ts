import { describe, expect, it } from "vitest";
import { storeWithMedia, word } from "../core/testFixtures";
import type { TranscriptionResult } from "../core/transcript";
import { labelSpeakers, type SpeakerLabelRequest } from "./speakerLabelling";

const WORDS = [word("Hi", 0, 0.8), word("there.", 1, 1.8), word("Hello.", 2, 2.8)];

/** A labelling that hears a second voice from the third word on, and lets `meanwhile` edit the store before it answers. */
function labelling(meanwhile: () => void = () => {}, answer?: unknown) {
  const asked: SpeakerLabelRequest[] = [];
  const host = {
    async labelSpeakers(request: SpeakerLabelRequest): Promise<TranscriptionResult> {
      asked.push(request);
      meanwhile();
      const words = request.transcriptionResult.words.map((w, i) => ({ ...w, speaker: i < 2 ? "Speaker 1" : "Speaker 2" }));
      return (answer ?? { ...request.transcriptionResult, words }) as TranscriptionResult;
    },
  };
  return { host, asked };
}

describe("labelling speakers", () => {
  it("asks with the count, the media and the transcript as files hold it, and lays the answer on the words", async () => {
    const store = storeWithMedia(10, WORDS);
    const { host, asked } = labelling();
    expect(await labelSpeakers(store, host, "auto")).toEqual({ labelled: true, speakers: ["Speaker 1", "Speaker 2"] });
    expect(asked).toEqual([
      {
        speakers: "auto",
        filePath: "/media/talk.mp4",
        transcriptionResult: { words: WORDS, segments: [{ id: 0, start: 0, end: 2.8, text: "", words: WORDS }], language: "en" },
      },
    ]);
    expect(store.getState().segments.map((s) => [s.speaker, s.words.length])).toEqual([
      ["Speaker 1", 2],
      ["Speaker 2", 1],
    ]);
  });

  it.each<[string, (store: ReturnType<typeof storeWithMedia>) => void, string]>([
    ["words cut out by a re-transcription", (s) => s.replaceWordRange(0, 1, [word("Hey", 0, 1.8)]), "The transcript changed"],
    ["other media opened", (s) => s.loadVideo("/media/other.mp4"), "Another file was opened"],
  ])("drops an answer that no longer fits: %s", async (_case, edit, reason) => {
    const store = storeWithMedia(10, WORDS);
    const { host } = labelling(() => edit(store));
    const outcome = await labelSpeakers(store, host, 2);
    expect(outcome).toMatchObject({ labelled: false });
    expect(outcome.labelled === false && outcome.reason).toContain(reason);
    expect(store.getState().words.every((w) => w.speaker === undefined)).toBe(true);
  });

  it.each([
    ["no words", { language: "en" }],
    ["a word without times", { words: [{ word: "Hi", speaker: "A" }] }],
    ["a speaker that is no name", { words: WORDS.map((w) => ({ ...w, speaker: 3 })) }],
  ])("fails on an answer with %s", async (_case, answer) => {
    const store = storeWithMedia(10, WORDS);
    await expect(labelSpeakers(store, labelling(undefined, answer).host, "auto")).rejects.toThrow("something other than a transcript");
  });

  it("asks nothing without a transcript", async () => {
    const { host, asked } = labelling();
    expect(await labelSpeakers(storeWithMedia(10), host, "auto")).toMatchObject({ labelled: false });
    expect(asked).toEqual([]);
  });
});
