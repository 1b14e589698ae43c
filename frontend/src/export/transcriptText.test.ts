import { describe, expect, it } from "vitest";
import { deletedWordIndices, keptSpans } from "../core/keepSegments";
import { outputPieces, sourceToOutputTime } from "../core/outputTime";
import { evenWords, word } from "../core/testFixtures";
import { keptWords, plainText, srtText, srtTime, transcriptSaveDialog } from "./transcriptText";

describe("SRT times", () => {
  it.each([
    [0, "00:00:00,000"],
    [3725.5, "01:02:05,500"],
    [3727.25, "01:02:07,250"],
    [59.9999, "00:00:59,999"],
    [1.001, "00:00:01,001"],
    [360000, "100:00:00,000"],
  ])("%s s is %s", (t, text) => expect(srtTime(t)).toBe(text));
});

const same = (t: number) => t;

describe("transcript texts", () => {
  it("groups twenty kept words into cues of 8, 8 and 4, ending with one line feed", () => {
    const srt = srtText(evenWords(20), same);
    const cues = srt.split("\n\n");
    expect(cues.map((cue) => cue.split("\n")[2].split(" ").length)).toEqual([8, 8, 4]);
    expect(cues[1].split("\n").slice(0, 2)).toEqual(["2", "00:00:08,000 --> 00:00:15,800"]);
    expect(srt.endsWith("w19\n")).toBe(true);
    expect(srt.endsWith("\n\n")).toBe(false);
  });

  it("leaves out the words a cut holds whole and keeps a word the cut only partly covers", () => {
    const words = evenWords(11);
    // Holds words 3 to 5 whole and only the tail of word 2.
    const cuts = [{ start: 2.5, end: 5.9 }];
    const kept = keptWords(words, deletedWordIndices(words, cuts));
    expect(plainText(kept)).toBe("w0 w1 w2 w6 w7 w8 w9 w10");
    const pieces = outputPieces(keptSpans(cuts, 11), []);
    // The export runs 3.4 s shorter: w10 ends at 10.8 − 3.4 s.
    expect(srtText(kept, (t) => sourceToOutputTime(t, pieces))).toBe("1\n00:00:00,000 --> 00:00:07,400\nw0 w1 w2 w6 w7 w8 w9 w10\n");
  });

  it("gives empty texts when every word is deleted", () => {
    expect(srtText([], same)).toBe("");
    expect(plainText([])).toBe("");
  });

  it("writes cue times where the words play in the export", () => {
    expect(srtText([word("late", 3725.5, 3727.25)], same)).toBe("1\n01:02:05,500 --> 01:02:07,250\nlate\n");
    // After a 5 s cut and at double speed from 3000 s on.
    const pieces = outputPieces(keptSpans([{ start: 10, end: 15 }], 4000), [{ start: 3000, end: 4000, speed: 2 }]);
    expect(srtText([word("late", 3725.5, 3727.25)], (t) => sourceToOutputTime(t, pieces))).toBe(
      "1\n00:55:57,750 --> 00:55:58,625\nlate\n",
    );
  });

  it.each([
    ["txt", "/m/interview_transcript.txt", "Text File"],
    ["srt", "/m/interview_transcript.srt", "SRT Subtitles"],
  ] as const)("proposes a %s file beside the media", (format, path, filter) => {
    expect(transcriptSaveDialog("/m/interview.mp4", format)).toEqual({
      defaultPath: path,
      filters: [{ name: filter, extensions: [format] }],
      kind: "export",
    });
  });
});
