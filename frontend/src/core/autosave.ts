import { INITIAL_ZOOM_CONFIG, type EditorState, type ZoomConfig } from "./documentModel";
import type { EditorStore } from "./editorStore";
import { checkLoadableRecord, type LoadableRecord } from "./projectFile";

export const AUTOSAVE_INTERVAL_MS = 60_000;

/**
 * The autosave text: compact JSON, members in a fixed order. After the transcript, zones
 * and marks come the members that would otherwise be lost on recovery.
 */
export function autosavePayload(state: EditorState, savedAt: number): string {
  return JSON.stringify({
    savedAt,
    videoPath: state.videoPath,
    words: state.words,
    segments: state.segments,
    cutRanges: state.cutRanges,
    muteRanges: state.muteRanges,
    gainRanges: state.gainRanges,
    speedRanges: state.speedRanges,
    globalGainDb: state.globalGainDb,
    silenceTrimGroups: state.silenceTrimGroups,
    transcriptionModel: state.transcriptionModel,
    language: state.language,
    markInTime: state.markInTime,
    markOutTime: state.markOutTime,
    timelineMarkers: state.timelineMarkers,
    exportedAudioPath: state.exportedAudioPath,
    zoomConfig: state.zoomConfig,
    additionalClips: state.additionalClips,
    backgroundMusic: state.backgroundMusic,
  });
}

const zoomChanged = (zoom: ZoomConfig) =>
  (Object.keys(INITIAL_ZOOM_CONFIG) as (keyof ZoomConfig)[]).some((key) => zoom[key] !== INITIAL_ZOOM_CONFIG[key]);

/** Whether there is anything worth an autosave: words, zones, markers, zoom, clips or music. */
export function hasAutosaveContent(state: EditorState): boolean {
  return (
    state.words.length > 0 ||
    [state.cutRanges, state.muteRanges, state.gainRanges, state.speedRanges].some((zones) => zones.length > 0) ||
    state.timelineMarkers.length > 0 ||
    state.additionalClips.length > 0 ||
    state.backgroundMusic !== null ||
    zoomChanged(state.zoomConfig)
  );
}

/**
 * Writes the autosave every minute while media is open, starting over when other media
 * opens. Each write is handed off without waiting; a failure surfaces as an unhandled
 * rejection, which the interface's failure reporting picks up. Returns the disposer.
 */
export function startAutosave(store: EditorStore, write: (text: string) => Promise<unknown>, now = Date.now): () => void {
  let timer: ReturnType<typeof setInterval> | undefined;
  const restart = (videoPath: string | null) => {
    clearInterval(timer);
    timer = undefined;
    if (!videoPath) return;
    timer = setInterval(() => {
      const state = store.getState();
      if (hasAutosaveContent(state)) void write(autosavePayload(state, now()));
    }, AUTOSAVE_INTERVAL_MS);
  };
  restart(store.getState().videoPath);
  const unsubscribe = store.subscribe((state, previous) => {
    if (state.videoPath !== previous.videoPath) restart(state.videoPath);
  });
  return () => {
    unsubscribe();
    clearInterval(timer);
  };
}

export interface Recovery {
  payload: LoadableRecord;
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
  return checked.ok ? { payload: checked.value, minutes: recoveryAgeMinutes(checked.value.savedAt, now) } : null;
}

export function recoveryMessage(minutes: number): string {
  return `Quillcut recovered a project from ${minutes} minute${minutes === 1 ? "" : "s"} ago.`;
}

/** Loads the payload and its mark points; returns how many invalid zones were dropped. */
export function recoverAutosave(store: EditorStore, payload: LoadableRecord): number {
  const dropped = store.loadProject(payload);
  if (typeof payload.markInTime === "number") store.setMarkInTime(payload.markInTime);
  if (typeof payload.markOutTime === "number") store.setMarkOutTime(payload.markOutTime);
  return dropped;
}
