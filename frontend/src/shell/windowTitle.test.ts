import { describe, expect, it } from "vitest";
import { windowTitle } from "./windowTitle";

describe("windowTitle", () => {
  it.each([
    [null, false, false, "Quillcut"],
    [null, true, true, "Untitled • — Quillcut"],
    ["Interview", true, false, "Interview — Quillcut"],
    ["Interview", true, true, "Interview • — Quillcut"],
  ])("%s, media %s, unsaved %s → %s", (name, media, unsaved, title) => {
    expect(windowTitle(name, media, unsaved)).toBe(title);
  });
});
