import { storedForm, UNSAVED_FIELDS, type UnsavedFields } from "./documentSchema";

type SnapshotField = (typeof UNSAVED_FIELDS)[number];

/**
 * The texts of list entries, by field. Records are immutable, so an entry's text is kept with it:
 * an edit re-serialises the entries it made, not the thousands of words and cuts it kept. A list's
 * stored form is taken entry by entry, as the schema's stored forms are element-wise.
 */
const entryTexts = new Map<SnapshotField, WeakMap<object, string>>(UNSAVED_FIELDS.map((field) => [field, new WeakMap()]));

function entryText(field: SnapshotField, entry: unknown): string {
  const texts = entryTexts.get(field)!;
  const known = typeof entry === "object" && entry !== null ? texts.get(entry) : undefined;
  if (known !== undefined) return known;
  const text = JSON.stringify(storedForm(field, [entry])).slice(1, -1);
  if (typeof entry === "object" && entry !== null) texts.set(entry, text);
  return text;
}

function fieldText(document: UnsavedFields, field: SnapshotField): string {
  const value = document[field];
  if (Array.isArray(value)) return `[${value.map((entry) => entryText(field, entry)).join(",")}]`;
  return JSON.stringify(storedForm(field, value)) ?? "null";
}

/**
 * The JSON text of an object with the snapshot's members, from their texts in member order. It is
 * added up piece by piece rather than joined: the engines then keep the pieces by reference instead
 * of copying megabytes of words for every edit, and a snapshot of another length compares unequal
 * at once.
 */
function joined(texts: readonly string[]): string {
  let text = "{";
  UNSAVED_FIELDS.forEach((field, i) => {
    text += `${i > 0 ? "," : ""}"${field}":` + texts[i];
  });
  return text + "}";
}

/**
 * The text the unsaved-changes check compares: every field the schema marks for it. Markers,
 * zoom, appended clips and music are among them, so replacing a document never silently
 * discards them.
 */
export function documentSnapshot(document: UnsavedFields): string {
  return joined(UNSAVED_FIELDS.map((field) => fieldText(document, field)));
}

/**
 * Reads the live snapshot, none while no media is open. Serialising a long transcript
 * takes longer than a frame, so each member's text is kept until that member changes:
 * playback and hover cost nothing, and an edit re-serialises only what it changed.
 */
export function liveSnapshotReader(): (state: UnsavedFields) => string | null {
  const values: unknown[] = UNSAVED_FIELDS.map(() => undefined);
  const texts: string[] = UNSAVED_FIELDS.map(() => "");
  let snapshot: string | null = null;
  return (state) => {
    if (!state.videoPath) return null;
    let changed = snapshot === null;
    UNSAVED_FIELDS.forEach((field, i) => {
      if (Object.is(state[field], values[i]) && snapshot !== null) return;
      values[i] = state[field];
      texts[i] = fieldText(state, field);
      changed = true;
    });
    if (changed) snapshot = joined(texts);
    return snapshot;
  };
}

export function hasUnsavedChanges(live: string | null, saved: string | null): boolean {
  return live !== null && live !== saved;
}
