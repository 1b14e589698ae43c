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

/**
 * The text the unsaved-changes check compares. Markers, zoom, appended clips and music
 * are in it, so replacing a document never silently discards them.
 */
export function documentSnapshot(document: SnapshotFields): string {
  return JSON.stringify({ ...pick(document), segments: document.segments.map(unindexSegment) });
}

function pick(document: SnapshotFields): Record<string, unknown> {
  const picked: Record<string, unknown> = {};
  for (const field of SNAPSHOT_FIELDS) picked[field] = document[field];
  return picked;
}

/**
 * Reads the live snapshot, none while no media is open. The transcript makes it costly,
 * so it is rebuilt only when one of its own fields changes, never on playback or hover.
 */
export function liveSnapshotReader(): (state: SnapshotFields) => string | null {
  let fields: unknown[] = [];
  let snapshot: string | null = null;
  return (state) => {
    const current = SNAPSHOT_FIELDS.map((field) => state[field]);
    if (current.length === fields.length && current.every((value, i) => Object.is(value, fields[i]))) return snapshot;
    fields = current;
    snapshot = state.videoPath ? documentSnapshot(state) : null;
    return snapshot;
  };
}

export function hasUnsavedChanges(live: string | null, saved: string | null): boolean {
  return live !== null && live !== saved;
}
