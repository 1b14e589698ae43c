import { INITIAL_ZOOM_CONFIG, type EditorState, type ZoomConfig } from "./documentModel";
import type { EditorStore } from "./editorStore";
import { lastPathComponent } from "./additionalClips";
import { AUTOSAVE_FIELDS, readFields } from "./documentSchema";
import { documentSnapshot } from "./documentSnapshot";
import { fieldText, objectText } from "./documentText";
import { checkLoadableRecord, projectName, type LoadableRecord } from "./projectFile";
import { ZONE_KIND_TABLE } from "./zoneKinds";

export const AUTOSAVE_INTERVAL_MS = 60_000;

export const AUTOSAVE_SETTLE_MS = 2_000;

/**
 * The autosave's members after `savedAt`, in order: every field the document schema keeps in
 * it, then the project file the document was last saved to, so that recovery can name it, and
 * when that project was created, so that its next save keeps the date.
 */
const PAYLOAD_FIELDS = [...AUTOSAVE_FIELDS, "projectFilePath", "createdAt"] as const;

/**
 * The texts of the members after `savedAt`, in the form project files hold them. An edit's
 * autosave writes again only the lists it replaced, so it fits in a frame on a long show.
 */
function memberTexts(state: EditorState): string[] {
  return [
    ...AUTOSAVE_FIELDS.map((field) => fieldText(field, state[field])),
    JSON.stringify(state.projectFilePath),
    JSON.stringify(state.createdAt),
  ];
}

function payloadText(savedAt: number, members: readonly string[]): string {
  return objectText([["savedAt", JSON.stringify(savedAt)], ...members.map((text, i) => [PAYLOAD_FIELDS[i], text] as const)]);
}

/** The autosave text: compact JSON, members in a fixed order. */
export function autosavePayload(state: EditorState, savedAt: number): string {
  return payloadText(savedAt, memberTexts(state));
}

const sameTexts = (a: readonly string[], b: readonly string[]) => a.every((text, i) => text === b[i]);

const zoomChanged = (zoom: ZoomConfig) =>
  (Object.keys(INITIAL_ZOOM_CONFIG) as (keyof ZoomConfig)[]).some((key) => zoom[key] !== INITIAL_ZOOM_CONFIG[key]);

/** Whether there is anything worth an autosave: words, zones, markers, zoom, clips or music. */
export function hasAutosaveContent(state: EditorState): boolean {
  return (
    state.words.length > 0 ||
    ZONE_KIND_TABLE.some((row) => state[row.list].length > 0) ||
    state.timelineMarkers.length > 0 ||
    state.additionalClips.length > 0 ||
    state.backgroundMusic !== null ||
    zoomChanged(state.zoomConfig)
  );
}

/** Where the one autosave is kept. */
export interface AutosaveStore {
  write(text: string): Promise<unknown>;
  remove(): Promise<unknown>;
}

export interface Autosaver {
  stop(): void;
  /**
   * Gives up the autosave of the document as it is now ("Don't Save"): it is removed, once a
   * write under way has landed, and not written again until the document changes.
   */
  decline(): Promise<void>;
}

const ignore = () => undefined;

/**
 * Writes the autosave every minute while media is open, starting over when other media
 * opens, and also once edits have paused for a moment, so that a window closed right after
 * an edit leaves it behind. Each write is handed off without waiting; a failure surfaces as
 * an unhandled rejection, which the interface's failure reporting picks up.
 */
export function startAutosave(store: EditorStore, kept: AutosaveStore, now = Date.now): Autosaver {
  let timer: ReturnType<typeof setInterval> | undefined;
  let settling: ReturnType<typeof setTimeout> | undefined;
  let writing: Promise<unknown> = Promise.resolve();
  // The declined document's member texts, so that an unchanged one is not written again.
  let declined: string[] | null = null;
  const writeNow = () => {
    const state = store.getState();
    if (!state.videoPath || !hasAutosaveContent(state)) return;
    const members = memberTexts(state);
    if (declined !== null && sameTexts(members, declined)) return;
    writing = kept.write(payloadText(now(), members));
    void writing;
  };
  const restart = (videoPath: string | null) => {
    clearInterval(timer);
    clearTimeout(settling);
    timer = undefined;
    if (videoPath) timer = setInterval(writeNow, AUTOSAVE_INTERVAL_MS);
  };
  restart(store.getState().videoPath);
  const unsubscribe = store.subscribe((state, previous) => {
    if (state.videoPath !== previous.videoPath) restart(state.videoPath);
    else if (state.videoPath && PAYLOAD_FIELDS.some((field) => state[field] !== previous[field])) {
      clearTimeout(settling);
      settling = setTimeout(writeNow, AUTOSAVE_SETTLE_MS);
    }
  });
  return {
    stop: () => {
      unsubscribe();
      clearInterval(timer);
      clearTimeout(settling);
    },
    decline: async () => {
      clearTimeout(settling);
      declined = memberTexts(store.getState());
      await writing.then(ignore, ignore);
      await kept.remove();
    },
  };
}

export interface Recovery {
  payload: LoadableRecord;
  /** The project or, never saved, the media it was made of; null when the autosave names neither. */
  name: string | null;
  /** The autosave's age, rounded to whole minutes. */
  minutes: number;
}

/** Whole minutes since `savedAt`; 0 when it is missing, 0 or in the future. */
export function recoveryAgeMinutes(savedAt: unknown, now: number): number {
  if (typeof savedAt !== "number" || savedAt === 0) return 0;
  return Math.max(0, Math.round((now - savedAt) / 60_000));
}

/** The autosave found at start, or null when there is none or it cannot be read. */
export function readRecovery(text: string | null, now: number): Recovery | null {
  if (text === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  const checked = checkLoadableRecord(value);
  if (!checked.ok) return null;
  const payload = checked.value;
  return { payload, name: recoveredName(payload), minutes: recoveryAgeMinutes(payload.savedAt, now) };
}

/** The project file an autosave was last saved to, if any. */
export function recoveredProjectPath(payload: LoadableRecord): string | null {
  return typeof payload.projectFilePath === "string" && payload.projectFilePath ? payload.projectFilePath : null;
}

function recoveredName(payload: LoadableRecord): string | null {
  const project = recoveredProjectPath(payload);
  if (project) return projectName(project);
  return typeof payload.videoPath === "string" ? lastPathComponent(payload.videoPath) || null : null;
}

/**
 * Whether an autosave found at start is worth offering. It is not when the project file it was
 * last saved to holds the same document or a later save (the file as read, or null when there
 * is none or it cannot be read), nor when the page came back to other media (a transcription
 * the service was still running, or the media open before a reload): it would replace that.
 */
export function recoveryApplies(recovery: Recovery, savedProject: LoadableRecord | null, cameBackTo: string | null): boolean {
  const { payload } = recovery;
  if (cameBackTo !== null && payload.videoPath !== cameBackTo) return false;
  if (!savedProject) return true;
  const modified = typeof savedProject.modifiedAt === "string" ? Date.parse(savedProject.modifiedAt) : NaN;
  if (typeof payload.savedAt === "number" && modified >= payload.savedAt) return false;
  return documentSnapshot(readFields(payload, "")) !== documentSnapshot(readFields(savedProject, ""));
}

export function recoveryMessage(minutes: number, name: string | null = null): string {
  const what = name ? `“${name}”` : "a project";
  return `Quillcut recovered ${what} from ${minutes} minute${minutes === 1 ? "" : "s"} ago.`;
}

/**
 * Loads the payload, whose fields bring the mark points with them, and the project file it
 * belongs to; returns how many invalid zones were dropped.
 */
export function recoverAutosave(store: EditorStore, payload: LoadableRecord): number {
  const dropped = store.loadProject(payload);
  const project = recoveredProjectPath(payload);
  if (project) store.setProjectFilePath(project);
  return dropped;
}
