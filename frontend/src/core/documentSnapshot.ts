import { UNSAVED_FIELDS, type UnsavedFields } from "./documentSchema";
import { fieldText, objectText } from "./documentText";

/**
 * The text the unsaved-changes check compares: every field the schema marks for it. Markers,
 * zoom, appended clips and music are among them, so replacing a document never silently
 * discards them.
 */
export function documentSnapshot(document: UnsavedFields): string {
  return objectText(UNSAVED_FIELDS.map((field) => [field, fieldText(field, document[field])]));
}

/**
 * Reads the live snapshot, none while no media is open. Serialising a long transcript
 * takes longer than a frame, so the snapshot is kept until one of its members changes:
 * playback and hover cost nothing, and an edit re-serialises only what it changed.
 */
export function liveSnapshotReader(): (state: UnsavedFields) => string | null {
  let values: unknown[] = [];
  let snapshot: string | null = null;
  return (state) => {
    if (!state.videoPath) return null;
    if (snapshot !== null && UNSAVED_FIELDS.every((field, i) => Object.is(state[field], values[i]))) return snapshot;
    values = UNSAVED_FIELDS.map((field) => state[field]);
    snapshot = documentSnapshot(state);
    return snapshot;
  };
}

export function hasUnsavedChanges(live: string | null, saved: string | null): boolean {
  return live !== null && live !== saved;
}
