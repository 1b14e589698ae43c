import { describe, expect, it } from "vitest";
import { captionChoices, resolutionChoices } from "./exportChoices";
import { exportButtonLabel } from "./exportFormats";
import { defaultExportOptions, withFormat, type ExportOptions } from "./exportOptions";

const values = (choices: readonly (readonly [string, string])[]) => choices.map(([value]) => value);

describe("what a format offers", () => {
  it.each([
    ["mp4", "Export Video", ["none", "burn-in", "sidecar"]],
    ["webm", "Export Video", ["none", "burn-in", "sidecar"]],
    ["mp3", "Export MP3", ["none", "sidecar"]],
    ["wav", "Export WAV", ["none", "sidecar"]],
    ["opus", "Export Opus", ["none", "sidecar"]],
  ] as const)("%s: the button reads %s and the captions offered are %j", (format, button, captions) => {
    expect(exportButtonLabel(format)).toBe(button);
    expect(values(captionChoices(format))).toEqual(captions);
  });
});

describe("the loudness follows the format until the user chooses one", () => {
  const video = defaultExportOptions("/m/talk.mp4", false);
  it.each<[string, Partial<ExportOptions>, ExportOptions["format"], Partial<ExportOptions>]>([
    ["a sound format takes the podcast target", {}, "mp3", { normalizeAudio: true, loudnessPreset: "podcast" }],
    ["and back to video, the streaming one unticked", { format: "mp3", normalizeAudio: true, loudnessPreset: "podcast" }, "mov", { normalizeAudio: false, loudnessPreset: "streaming" }],
    ["a chosen preset stays", { normalizeAudio: true, loudnessPreset: "broadcast", loudnessChosen: true }, "wav", { normalizeAudio: true, loudnessPreset: "broadcast" }],
    ["normalising turned off on purpose stays off", { normalizeAudio: false, loudnessChosen: true }, "flac", { normalizeAudio: false, loudnessPreset: "streaming" }],
  ])("%s", (_case, before, format, after) => {
    expect(withFormat({ ...video, ...before }, format)).toMatchObject({ format, ...after });
  });
});

describe("resolution choices", () => {
  it.each([
    ["a 720p source", { width: 1280, height: 720 }, ["Same as source (1280×720)", "720p (HD)", "1080p (Full HD), upscaled", "4K (Ultra HD), upscaled"]],
    ["a portrait 1080p source, measured by its width", { width: 1080, height: 1920 }, ["Same as source (1080×1920)", "720p (HD)", "1080p (Full HD)", "4K (Ultra HD), upscaled"]],
    ["a source not probed yet", undefined, ["Same as source", "720p (HD)", "1080p (Full HD)", "4K (Ultra HD)"]],
  ])("%s: the source's own size first, larger ones marked as upscaled", (_case, picture, labels) => {
    const choices = resolutionChoices(picture);
    expect(choices.map(([, label]) => label)).toEqual(labels);
    expect(values(choices)).toEqual(["source", "720p", "1080p", "4k"]);
  });
});
