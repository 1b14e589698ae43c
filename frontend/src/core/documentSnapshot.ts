import type { EditorDocument } from "./documentModel";
import { unindexSegment } from "./transcript";

type SnapshotFields = Omit<EditorDocument, "videoUrl">;

const SNAPSHOT_FIELDS = [
  "videoPath",
  "exportedAudioPath",
  "words",
  "segments",
  "cutRanges",
  "muteRanges",
  "gainRanges",
  "speedRanges",
  "globalGainDb",
  "silenceTrimGroups",
  "transcriptionModel",
  "language",
  "timelineMarkers",
  "zoomConfig",
  "additionalClips",
  "backgroundMusic",
] as const satisfies readonly (keyof SnapshotFields)[];

type SnapshotField = (typeof SNAPSHOT_FIELDS)[number];

function fieldText(document: SnapshotFields, field: SnapshotField): string {
  const value = field === "segments" ? document.segments.map(unindexSegment) : document[field];
  return JSON.stringify(value) ?? "null";
}

/** The JSON text of an object with the snapshot's members, from their texts in member order. */
function joined(texts: readonly string[]): string {
  return `{${SNAPSHOT_FIELDS.map((field, i) => `"${field}":${texts[i]}`).join(",")}}`;
}

/**
 * The text the unsaved-changes check compares. Markers, zoom, appended clips and music
 * are in it, so replacing a document never silently discards them.
 */
export function documentSnapshot(document: SnapshotFields): string {
  return joined(SNAPSHOT_FIELDS.map((field) => fieldText(document, field)));
}

/**
 * Reads the live snapshot, none while no media is open. Serialising a long transcript
 * takes longer than a frame, so each member's text is kept until that member changes:
 * playback and hover cost nothing, and an edit re-serialises only what it changed.
 */
export function liveSnapshotReader(): (state: SnapshotFields) => string | null {
  const values: unknown[] = SNAPSHOT_FIELDS.map(() => undefined);
  const texts: string[] = SNAPSHOT_FIELDS.map(() => "");
  let snapshot: string | null = null;
  return (state) => {
    if (!state.videoPath) return null;
    let changed = snapshot === null;
    SNAPSHOT_FIELDS.forEach((field, i) => {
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
