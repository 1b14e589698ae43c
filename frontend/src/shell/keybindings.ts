/** One shortcut: the action it runs, its name, its key combo and its group. */
export interface Keybinding {
  id: string;
  label: string;
  keys: string;
  category: "transport" | "edit" | "file" | "view";
}

export type PresetId = "standard" | "left-hand";

export const KEYBINDINGS_KEY = "quillcut:keybindings";

type Row = [id: string, label: string, category: Keybinding["category"], standard: string, leftHand: string];

// List order is dispatch order (the first match wins) and the order users see.
const ROWS: Row[] = [
  ["play-pause", "Play / Pause", "transport", "Space", "Space"],
  ["rewind", "Rewind 5s", "transport", "ArrowLeft", "Q"],
  ["forward", "Forward 5s", "transport", "ArrowRight", "E"],
  ["speed-up", "Speed Up", "transport", "L", "W"],
  ["slow-down", "Slow Down", "transport", "J", "S"],
  ["pause", "Pause", "transport", "K", "D"],
  ["mark-in", "Mark In Point", "edit", "I", "A"],
  ["mark-out", "Mark Out Point", "edit", "O", "F"],
  ["cut", "Cut Selection", "edit", "Delete", "X"],
  ["undo", "Undo", "edit", "Ctrl+Z", "Ctrl+Z"],
  ["redo", "Redo", "edit", "Ctrl+Shift+Z", "Ctrl+Shift+Z"],
  // The help text has always promised Ctrl+O for opening a file; it is a binding like the others.
  ["open-file", "Open File", "file", "Ctrl+O", "Ctrl+O"],
  ["save", "Save", "file", "Ctrl+S", "Ctrl+S"],
  ["export", "Export", "file", "Ctrl+E", "Ctrl+E"],
  ["quit", "Quit", "file", "Ctrl+Q", "Ctrl+Q"],
  ["search", "Find in Transcript", "edit", "Ctrl+F", "Ctrl+F"],
  ["zoom-selection", "Zoom Timeline to Selection", "view", "Z", "Z"],
  ["help", "Shortcut Help", "view", "?", "?"],
];

export function preset(id: PresetId): Keybinding[] {
  return ROWS.map(([bindingId, label, category, standard, leftHand]) => ({
    id: bindingId,
    label,
    keys: id === "standard" ? standard : leftHand,
    category,
  }));
}

type SettingsStorage = Pick<Storage, "getItem" | "setItem">;

/** The stored list as stored; anything absent, unreadable or not a list means the standard preset. */
export function loadKeybindings(storage: Pick<Storage, "getItem">): Keybinding[] {
  try {
    const parsed: unknown = JSON.parse(storage.getItem(KEYBINDINGS_KEY) ?? "null");
    return Array.isArray(parsed) ? (parsed as Keybinding[]) : preset("standard");
  } catch {
    return preset("standard");
  }
}

export function storeKeybindings(storage: SettingsStorage, list: Keybinding[]): void {
  storage.setItem(KEYBINDINGS_KEY, JSON.stringify(list));
}

export function applyPreset(storage: SettingsStorage, id: PresetId): Keybinding[] {
  const list = preset(id);
  storeKeybindings(storage, list);
  return list;
}

/** One message per binding whose combo an earlier binding already holds; nothing is prevented. */
export function findConflicts(list: readonly Keybinding[]): string[] {
  const holder = new Map<string, string>();
  const messages: string[] = [];
  for (const binding of list) {
    const earlier = holder.get(binding.keys);
    if (earlier !== undefined) messages.push(`"${binding.keys}" is used by both "${earlier}" and "${binding.label}"`);
    holder.set(binding.keys, binding.label);
  }
  return messages;
}

/** The standard preset's binding of the same action; an action it lacks stays as it is. */
export function resetBinding(list: readonly Keybinding[], id: string): Keybinding[] {
  const standard = preset("standard").find((binding) => binding.id === id);
  return list.map((binding) => (binding.id === id && standard ? { ...standard } : binding));
}

/** "Left-Hand Preset" only for an exact copy of that preset; every other list counts as standard. */
export function presetName(list: readonly Keybinding[]): string {
  const leftHand = preset("left-hand");
  const same =
    list.length === leftHand.length &&
    list.every((binding, index) => {
      const other = leftHand[index]!;
      const keys = Object.keys(binding);
      return (
        keys.length === 4 &&
        binding.id === other.id &&
        binding.label === other.label &&
        binding.keys === other.keys &&
        binding.category === other.category
      );
    });
  return same ? "Left-Hand Preset" : "Standard Preset";
}

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

const MODIFIER_KEYS = new Set(["Control", "Shift", "Alt", "Meta"]);

const KEY_SIGNS: Record<string, string> = { ArrowLeft: "←", ArrowRight: "→", ArrowUp: "↑", ArrowDown: "↓" };

/** A combo as people read it on a key cap: arrow keys as arrows. */
export function comboLabel(keys: string): string {
  return keys
    .split("+")
    .map((part) => KEY_SIGNS[part] ?? part)
    .join("+");
}

/** The space bar is "Space", a one-character key its upper case (so Caps Lock changes nothing), others keep their name. */
export function keyName(key: string): string {
  if (key === " ") return "Space";
  return [...key].length === 1 ? key.toUpperCase() : key;
}

function modifiers(press: KeyPress, shift: boolean): string[] {
  const parts: string[] = [];
  if (press.ctrlKey || press.metaKey) parts.push("Ctrl");
  if (shift) parts.push("Shift");
  if (press.altKey) parts.push("Alt");
  return parts;
}

/** The combo a key press looks up: a modifier key itself is named too, and Shift is not its own prefix. */
export function dispatchCombo(press: KeyPress): string {
  return [...modifiers(press, press.shiftKey && press.key !== "Shift"), keyName(press.key)].join("+");
}

/** The combo a shortcut field records: a modifier key adds no name, so Control alone records "Ctrl". */
export function recordedCombo(press: KeyPress): string {
  const parts = modifiers(press, press.shiftKey);
  if (!MODIFIER_KEYS.has(press.key)) parts.push(keyName(press.key));
  return parts.join("+");
}

/**
 * The binding a key press runs: the first whose combo matches exactly. A character typed with
 * Shift alone (such as "?") also reaches a binding written without the Shift, as the help says.
 */
export function bindingFor(list: readonly Keybinding[], press: KeyPress): Keybinding | undefined {
  const combo = dispatchCombo(press);
  const exact = list.find((binding) => binding.keys === combo);
  if (exact) return exact;
  // Backspace deletes as Delete does, unless a binding of its own claims it.
  if (combo === "Backspace") return list.find((binding) => binding.keys === "Delete");
  const typedCharacter = [...press.key].length === 1 && press.key !== " ";
  if (!press.shiftKey || press.ctrlKey || press.metaKey || press.altKey || !typedCharacter) return undefined;
  const unshifted = keyName(press.key);
  return list.find((binding) => binding.keys === unshifted);
}
