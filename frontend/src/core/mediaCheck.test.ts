import { describe, expect, it } from "vitest";
import { checkMedia } from "./mediaCheck";

const probing = (answer: { codec: string; width: number; height: number } | Error) => ({
  probe: () => (answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer)),
});

describe("checkMedia", () => {
  it.each([
    ["a video", { codec: "h264", width: 1280, height: 720 }, { kind: "media", picture: { width: 1280, height: 720 } }],
    ["sound alone", { codec: "mp3", width: 0, height: 0 }, { kind: "media", picture: { width: 0, height: 0 } }],
    ["a file without streams", { codec: "", width: 0, height: 0 }, { kind: "not media", reason: "The file has no audio or video stream" }],
    [
      "a file the prober refused",
      new Error("Python script failed: /x/notes.mp4: Invalid data found when processing input"),
      { kind: "not media", reason: "/x/notes.mp4: Invalid data found when processing input" },
    ],
    ["a script that broke", new Error("Python script failed: ModuleNotFoundError: No module named 'engine'"), { kind: "unchecked" }],
    ["a script that could not run", new Error("Failed to run Python script: No such file"), { kind: "unchecked" }],
    ["a host without the command", new Error("unknown command get_video_info"), { kind: "unchecked" }],
  ])("%s", async (_name, answer, expected) => {
    expect(await checkMedia(probing(answer), "/x/notes.mp4")).toEqual(expected);
  });
});
