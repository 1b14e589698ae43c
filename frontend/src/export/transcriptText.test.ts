import { describe, expect, it } from "vitest";
import { transcriptSaveDialog } from "./transcriptText";

describe("transcript export files", () => {
  it.each([
    ["txt", "/m/interview_transcript.txt", "Text File"],
    ["srt", "/m/interview_transcript.srt", "SRT Subtitles"],
    ["vtt", "/m/interview_transcript.vtt", "WebVTT Subtitles"],
  ] as const)("proposes a %s file beside the media", (format, path, filter) => {
    expect(transcriptSaveDialog("/m/interview.mp4", format)).toEqual({
      defaultPath: path,
      filters: [{ name: filter, extensions: [format] }],
      kind: "export",
    });
  });
});
