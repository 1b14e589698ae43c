import { describe, expect, it } from "vitest";
import { memoryStorage } from "../core/testFixtures";
import {
  applyPreset,
  bindingFor,
  comboLabel,
  dispatchCombo,
  findConflicts,
  KEYBINDINGS_KEY,
  loadKeybindings,
  preset,
  presetName,
  recordedCombo,
  resetBinding,
  type KeyPress,
} from "./keybindings";

const press = (key: string, mods: Partial<Omit<KeyPress, "key">> = {}): KeyPress => ({
  key,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...mods,
});

describe("key combos", () => {
  it.each([
    // key press, combo looked up, combo a shortcut field records
    [press(" "), "Space", "Space"],
    [press("z"), "Z", "Z"],
    [press("Z"), "Z", "Z"], // Caps Lock
    [press("z", { ctrlKey: true }), "Ctrl+Z", "Ctrl+Z"],
    [press("z", { metaKey: true }), "Ctrl+Z", "Ctrl+Z"],
    [press("Z", { ctrlKey: true, shiftKey: true }), "Ctrl+Shift+Z", "Ctrl+Shift+Z"],
    [press("x", { altKey: true, shiftKey: true, ctrlKey: true }), "Ctrl+Shift+Alt+X", "Ctrl+Shift+Alt+X"],
    [press("?", { shiftKey: true }), "Shift+?", "Shift+?"],
    [press("ArrowLeft"), "ArrowLeft", "ArrowLeft"],
    [press("F5"), "F5", "F5"],
    [press("Control", { ctrlKey: true }), "Ctrl+Control", "Ctrl"],
    [press("Shift", { shiftKey: true }), "Shift", "Shift"],
    [press("Meta", { metaKey: true }), "Ctrl+Meta", "Ctrl"],
    [press("Tab"), "Tab", "Tab"],
    [press("Escape"), "Escape", "Escape"],
  ])("%o looks up %s and records %s", (key, dispatched, recorded) => {
    expect(dispatchCombo(key)).toBe(dispatched);
    expect(recordedCombo(key)).toBe(recorded);
  });

  it("matches a character typed with Shift alone against its binding without Shift, exact bindings first", () => {
    const list = preset("standard");
    expect(bindingFor(list, press("?", { shiftKey: true }))?.id).toBe("help");
    expect(bindingFor(list, press("Z", { ctrlKey: true, shiftKey: true }))?.id).toBe("redo");
    expect(bindingFor([{ id: "undo", label: "Undo", keys: "Ctrl+Z", category: "edit" }], press("Z", { ctrlKey: true, shiftKey: true }))).toBeUndefined();
    expect(bindingFor(list, press("ArrowLeft", { shiftKey: true }))).toBeUndefined();
    const both = [
      { id: "help", label: "Help", keys: "?", category: "view" as const },
      { id: "search", label: "Find", keys: "Shift+?", category: "edit" as const },
    ];
    expect(bindingFor(both, press("?", { shiftKey: true }))?.id).toBe("search");
  });

  it("lets Backspace delete as Delete does, unless a binding claims Backspace", () => {
    expect(bindingFor(preset("standard"), press("Backspace"))?.id).toBe("cut");
    expect(bindingFor(preset("left-hand"), press("Backspace"))).toBeUndefined();
    const own = [...preset("standard"), { id: "undo", label: "Undo", keys: "Backspace", category: "edit" as const }];
    expect(bindingFor(own, press("Backspace"))?.id).toBe("undo");
    expect(bindingFor(preset("standard"), press("Backspace", { ctrlKey: true }))).toBeUndefined();
  });

  it.each([
    ["ArrowLeft", "←"],
    ["Shift+ArrowRight", "Shift+→"],
    ["Ctrl+Z", "Ctrl+Z"],
  ])("shows %s as %s", (keys, label) => expect(comboLabel(keys)).toBe(label));
});

describe("stored list", () => {
  it.each([
    ["absent", undefined],
    ["unreadable", "{not json"],
    ["not a list", '{"id":"cut"}'],
  ])("falls back to the standard preset when %s", (_, stored) => {
    const storage = memoryStorage(stored === undefined ? {} : { [KEYBINDINGS_KEY]: stored });
    expect(loadKeybindings(storage)).toEqual(preset("standard"));
  });

  it("is used exactly as stored, so a missing action has no shortcut", () => {
    const only = [{ id: "cut", label: "Cut Selection", keys: "X", category: "edit" }];
    const storage = memoryStorage({ [KEYBINDINGS_KEY]: JSON.stringify(only) });
    expect(loadKeybindings(storage)).toEqual(only);
  });

  it("stores a whole preset when one is applied", () => {
    const storage = memoryStorage();
    const list = applyPreset(storage, "left-hand");
    expect(list.find((b) => b.id === "cut")?.keys).toBe("X");
    expect(loadKeybindings(storage)).toEqual(list);
  });
});

describe("conflicts", () => {
  it("names the earlier and the later label of a shared combo, one message per repeat", () => {
    const list = preset("left-hand").map((b) => (b.id === "cut" ? { ...b, keys: "Q" } : b));
    expect(findConflicts(list)).toEqual(['"Q" is used by both "Rewind 5s" and "Cut Selection"']);

    const three = ["A", "B", "C"].map((label) => ({ id: label, label, keys: "K", category: "edit" as const }));
    expect(findConflicts(three)).toEqual(['"K" is used by both "A" and "B"', '"K" is used by both "B" and "C"']);
    expect(findConflicts(preset("standard"))).toEqual([]);
  });
});

describe("reset and preset name", () => {
  it("resets one binding to its standard key whichever preset is active", () => {
    const reset = resetBinding(preset("left-hand"), "rewind");
    expect(reset.find((b) => b.id === "rewind")?.keys).toBe("ArrowLeft");
    expect(reset.find((b) => b.id === "forward")?.keys).toBe("E");
    const custom = [{ id: "mine", label: "Mine", keys: "M", category: "edit" as const }];
    expect(resetBinding(custom, "mine")).toEqual(custom);
  });

  it("calls only an exact copy of the left-hand preset by its name", () => {
    expect(presetName(preset("left-hand"))).toBe("Left-Hand Preset");
    expect(presetName(preset("standard"))).toBe("Standard Preset");
    const changed = preset("left-hand").map((b) => (b.id === "cut" ? { ...b, keys: "Q" } : b));
    expect(presetName(changed)).toBe("Standard Preset");
    expect(presetName([...preset("left-hand")].reverse())).toBe("Standard Preset");
    expect(presetName(preset("left-hand").map((b) => ({ ...b, extra: 1 })))).toBe("Standard Preset");
  });
});
