import { storedForm, UNSAVED_FIELDS, type UnsavedFields } from "./documentSchema";

type SnapshotField = (typeof UNSAVED_FIELDS)[number];

function fieldText(document: UnsavedFields, field: SnapshotField): string {
  return JSON.stringify(storedForm(field, document[field])) ?? "null";
}

/** The JSON text of an object with the snapshot's members, from their texts in member order. */
function joined(texts: readonly string[]): string {
  return `{${UNSAVED_FIELDS.map((field, i) => `"${field}":${texts[i]}`).join(",")}}`;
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
