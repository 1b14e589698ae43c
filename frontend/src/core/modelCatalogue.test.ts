import { describe, expect, it } from "vitest";
import { memoryStorage } from "./testFixtures";
import { MODEL_FOLDERS_KEY, modelGroups, modelLabel, readModelFolders, type RecognitionModel } from "./modelCatalogue";

const model = (name: string, languages: RecognitionModel["languages"], size: string, note: string): RecognitionModel => ({
  name,
  converted: `Systran/faster-whisper-${name}`,
  original: `openai/whisper-${name}`,
  size,
  languages,
  note,
});
const CATALOGUE = [model("tiny", "multilingual", "~75 MB", "fastest, low accuracy"), model("base.en", "English", "~140 MB", "fast English")];

describe("the model list", () => {
  it("groups the catalogue by language, then the user's folders", () => {
    expect(modelGroups(CATALOGUE, ["/media/usb/whisper-small/"], "tiny")).toEqual([
      { label: "Multilingual (any language)", models: [["tiny", "tiny — ~75 MB · fastest, low accuracy"]] },
      { label: "English-only (faster & more accurate for English)", models: [["base.en", "base.en — ~140 MB · fast English"]] },
      { label: "Your model folders", models: [["/media/usb/whisper-small/", "whisper-small — /media/usb/whisper-small/"]] },
    ]);
  });

  it.each([
    ["before the catalogue arrives", [], "base"],
    ["for a model of a project made elsewhere", CATALOGUE, "large-v1"],
  ])("keeps the current model %s", (_when, catalogue, current) => {
    expect(modelGroups(catalogue, [], current)[0]).toEqual({ label: "Current", models: [[current, current]] });
  });

  it.each([
    ["base", "base"],
    ["/media/usb/my model", "my model"],
  ])("calls %s %s", (name, label) => {
    expect(modelLabel(name)).toBe(label);
  });

  it.each([
    ['["/m/a", 5, "relative", "/m/b"]', ["/m/a", "/m/b"]],
    ["{}", []],
    ["not json", []],
  ])("reads the stored folders %s as %o", (stored, folders) => {
    const storage = memoryStorage();
    storage.setItem(MODEL_FOLDERS_KEY, stored);
    expect(readModelFolders(storage)).toEqual(folders);
  });
});
