import { lastPathComponent } from "./additionalClips";
import type { EditorState } from "./documentModel";
import { fileMembers, storedFieldProblem, type FileMembers, type SchemaFields } from "./documentSchema";
import { isObject } from "./fieldChecks";
import { failure, ok, type Result } from "./result";
import { ZONE_KIND_TABLE } from "./zoneKinds";
import { clamp, isValidZoneSpan } from "./zones";

export const PROJECT_EXTENSION = ".ruro";

/** A project file as this version writes it. */
export type ProjectRecord = { version: 1; videoPath: string; createdAt: string; modifiedAt: string } & FileMembers;

/** The save's timestamps follow this member, where the first version of the file put them. */
const STAMPS_AFTER = "language";

/** The record of the open document, modified at the moment of saving and created at its first save. */
export function projectRecord(state: EditorState, savedAt: string): ProjectRecord {
  if (!state.videoPath) throw new Error("No video loaded");
  const members: [string, unknown][] = [["version", 1]];
  for (const member of fileMembers(state)) {
    members.push(member);
    if (member[0] === STAMPS_AFTER) members.push(["createdAt", state.createdAt ?? savedAt], ["modifiedAt", savedAt]);
  }
  return Object.fromEntries(members) as ProjectRecord;
}

/** The project file's text: JSON with two-space indentation. */
export function projectText(record: ProjectRecord): string {
  return JSON.stringify(record, null, 2);
}

/** A project file or autosave payload that has passed the checks loading relies on. */
export type LoadableRecord = { readonly [member: string]: unknown } & { readonly __checked: unique symbol };

/**
 * Refuses what loading cannot take, since every view reads it: not an object, or a member
 * of the wrong type, with a time that is not finite or below 0, or segments whose words do
 * not add up to the words; the message names the field.
 */
export function checkLoadableRecord(value: unknown): Result<LoadableRecord> {
  if (!isObject(value)) return failure("The file does not hold a project object");
  const problem = storedFieldProblem(value);
  return problem ? failure(problem) : ok(value as LoadableRecord);
}

/** Parses a project file's text; invalid JSON and records loading cannot take are refused. */
export function parseProjectText(text: string): Result<LoadableRecord> {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (error) {
    return failure(`The file is not valid JSON (${(error as Error).message})`);
  }
  return checkLoadableRecord(value);
}

/**
 * Drops the zones the editor would not accept: times not finite, before 0, shorter than
 * the minimum, or ending after the open media (only when its length is known). A value beyond
 * its kind's bounds is brought within them, as the editor does with a value typed in, so that
 * the edit can be exported.
 */
export function withValidZones(fields: SchemaFields, duration: number): { fields: SchemaFields; dropped: number } {
  const limit = duration > 0 ? duration : Infinity;
  let dropped = 0;
  const valid = ZONE_KIND_TABLE.map((row) => {
    const zones: unknown[] = fields[row.list];
    const kept = zones.filter((zone) => isObject(zone) && isValidZoneSpan(zone.start as number, zone.end as number, limit));
    dropped += zones.length - kept.length;
    if (!row.value) return [row.list, kept];
    const { field, bounds } = row.value;
    const within = (zone: Record<string, unknown>) => ({ ...zone, [field]: clamp(zone[field] as number, bounds.minimum, bounds.maximum) });
    return [row.list, (kept as Record<string, unknown>[]).map(within)];
  });
  return { fields: { ...fields, ...Object.fromEntries(valid) }, dropped };
}

/** The path a project is written to: ".ruro" appended unless the path ends with it exactly. */
export function projectSavePath(path: string): string {
  return path.endsWith(PROJECT_EXTENSION) ? path : path + PROJECT_EXTENSION;
}

/** Whether a path names a project file, by its ending in any case. */
export const isProjectPath = (path: string): boolean => path.toLowerCase().endsWith(PROJECT_EXTENSION);

/** The name shown for a project: its file name without a final ".ruro" in any case. */
export function projectName(path: string): string {
  return lastPathComponent(path).replace(/\.ruro$/i, "");
}

/**
 * The path proposed for a first quick save: the media path with its extension replaced
 * by ".ruro". Only a dot in the file name counts, so a dot in a folder name never sends
 * the project into another folder.
 */
export function quickSaveProposedPath(mediaPath: string): string {
  const name = lastPathComponent(mediaPath);
  const dot = name.lastIndexOf(".");
  if (dot < 0) return mediaPath;
  return mediaPath.slice(0, mediaPath.length - name.length + dot) + PROJECT_EXTENSION;
}
