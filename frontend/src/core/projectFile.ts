import { lastPathComponent } from "./additionalClips";
import {
  INITIAL_ZOOM_CONFIG,
  mediaUrl,
  type AdditionalClip,
  type BackgroundMusic,
  type CutRange,
  type EditorDocument,
  type EditorState,
  type GainRange,
  type MuteRange,
  type SilenceTrimGroup,
  type SpeedRange,
  type TimelineMarker,
  type ZoomConfig,
} from "./documentModel";
import { projectFieldProblem } from "./projectFields";
import { failure, ok, type Result } from "./result";
import { indexSegments, unindexSegment, type Segment, type Word } from "./transcript";
import { isValidZoneSpan } from "./zones";

export const PROJECT_EXTENSION = ".ruro";

/** A project file as this version writes it, members in file order. */
export interface ProjectRecord {
  version: 1;
  videoPath: string;
  exportedAudioPath?: string;
  transcriptionModel?: string;
  words: Word[];
  segments: Segment[];
  cutRanges: CutRange[];
  muteRanges: MuteRange[];
  gainRanges: GainRange[];
  speedRanges: SpeedRange[];
  globalGainDb: number;
  silenceTrimGroups: SilenceTrimGroup[];
  timelineMarkers: TimelineMarker[];
  language: string;
  createdAt: string;
  modifiedAt: string;
  zoomConfig: ZoomConfig;
  additionalClips: AdditionalClip[];
  backgroundMusic?: BackgroundMusic;
}

/** The record of the open document; both timestamps are the moment of saving. */
export function projectRecord(state: EditorState, savedAt: string): ProjectRecord {
  if (!state.videoPath) throw new Error("No video loaded");
  return {
    version: 1,
    videoPath: state.videoPath,
    ...(state.exportedAudioPath !== null && { exportedAudioPath: state.exportedAudioPath }),
    ...(state.transcriptionModel !== null && { transcriptionModel: state.transcriptionModel }),
    words: state.words,
    segments: state.segments.map(unindexSegment),
    cutRanges: state.cutRanges,
    muteRanges: state.muteRanges,
    gainRanges: state.gainRanges,
    speedRanges: state.speedRanges,
    globalGainDb: state.globalGainDb,
    silenceTrimGroups: state.silenceTrimGroups,
    timelineMarkers: state.timelineMarkers,
    language: state.language,
    createdAt: savedAt,
    modifiedAt: savedAt,
    zoomConfig: state.zoomConfig,
    additionalClips: state.additionalClips,
    ...(state.backgroundMusic !== null && { backgroundMusic: state.backgroundMusic }),
  };
}

/** The project file's text: JSON with two-space indentation. */
export function projectText(record: ProjectRecord): string {
  return JSON.stringify(record, null, 2);
}

/** A project file or autosave payload that has passed the checks loading relies on. */
export type LoadableRecord = { readonly [member: string]: unknown } & { readonly __checked: unique symbol };

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/**
 * Refuses what loading cannot take, since every view reads it: not an object, or a member
 * of the wrong type, with a time that is not finite or below 0, or segments whose words do
 * not add up to the words; the message names the field.
 */
export function checkLoadableRecord(value: unknown): Result<LoadableRecord> {
  if (!isObject(value)) return failure("The file does not hold a project object");
  const problem = projectFieldProblem(value);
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

const list = <T>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);
const text = (value: unknown): string | null => (typeof value === "string" ? value : null);

/**
 * The document a record describes, zones not yet checked: the cut ranges are followed by
 * the older `deletedRanges`, reduced to id, start and end; absent members take their
 * initial values.
 */
export function documentFromRecord(record: LoadableRecord, backendUrl: string): EditorDocument {
  const videoPath = text(record.videoPath);
  const deleted = list<CutRange>(record.deletedRanges).map((range) =>
    isObject(range) ? { id: range.id, start: range.start, end: range.end } : range,
  );
  return {
    videoPath,
    videoUrl: videoPath ? mediaUrl(backendUrl, videoPath) : null,
    exportedAudioPath: text(record.exportedAudioPath),
    transcriptionModel: text(record.transcriptionModel),
    language: text(record.language) ?? "",
    words: list<Word>(record.words),
    segments: indexSegments(list<Segment>(record.segments)),
    cutRanges: [...list<CutRange>(record.cutRanges), ...deleted],
    muteRanges: list<MuteRange>(record.muteRanges),
    gainRanges: list<GainRange>(record.gainRanges),
    speedRanges: list<SpeedRange>(record.speedRanges),
    globalGainDb: typeof record.globalGainDb === "number" ? record.globalGainDb : 0,
    silenceTrimGroups: list<SilenceTrimGroup>(record.silenceTrimGroups),
    timelineMarkers: list<TimelineMarker>(record.timelineMarkers),
    zoomConfig: isObject(record.zoomConfig) ? (record.zoomConfig as unknown as ZoomConfig) : INITIAL_ZOOM_CONFIG,
    additionalClips: list<AdditionalClip>(record.additionalClips),
    backgroundMusic: isObject(record.backgroundMusic) ? (record.backgroundMusic as unknown as BackgroundMusic) : null,
  };
}

/**
 * Drops the zones the editor would not accept: times not finite, before 0, shorter than
 * the minimum, or ending after the open media (only when its length is known).
 */
export function withValidZones(document: EditorDocument, duration: number): { document: EditorDocument; dropped: number } {
  const limit = duration > 0 ? duration : Infinity;
  let dropped = 0;
  const valid = <T>(zones: T[]): T[] => {
    const kept = zones.filter((zone) => isObject(zone) && isValidZoneSpan(zone.start as number, zone.end as number, limit));
    dropped += zones.length - kept.length;
    return kept;
  };
  return {
    document: {
      ...document,
      cutRanges: valid(document.cutRanges),
      muteRanges: valid(document.muteRanges),
      gainRanges: valid(document.gainRanges),
      speedRanges: valid(document.speedRanges),
    },
    dropped,
  };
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
