import type { EditorStore } from "../core/editorStore";
import { deletedWordsOf } from "../core/keepSegments";
import { outputPiecesOf, sourceToOutputTime } from "../core/outputTime";
import { errorText } from "../core/result";
import { serviceFetch } from "../platform/serviceAccess";
import type { HostBridge } from "../platform/hostBridge";
import { postJson, serviceFailureReason } from "../platform/serviceErrors";
import {
  exportRequestBody,
  exportSaveDialog,
  timelineRequestBody,
  timelineSaveDialog,
  type ExportOptions,
  type TimelineFormat,
} from "./exportRequest";
import { keptWords, transcriptSaveDialog, transcriptText, type TranscriptFormat } from "./transcriptText";

export interface ExportDeps {
  store: EditorStore;
  host: Pick<HostBridge, "saveFile" | "writeFile">;
  fetch?: typeof fetch;
  /** How often the service's progress is asked for while an export runs. */
  pollMs?: number;
}

/** Asks the service how far the running export is, until `stop` is called. */
function pollProgress(store: EditorStore, fetchImpl: typeof fetch, pollMs: number): () => void {
  let stopped = false;
  const timer = setInterval(async () => {
    try {
      const response = await serviceFetch(`${store.getState().backendUrl}/export/progress`, {}, fetchImpl);
      const report = (await response.json()) as { running?: boolean; progress?: number };
      if (!stopped && report.running && typeof report.progress === "number") store.setExporting(true, report.progress);
    } catch {
      // Progress is only shown; a missed report changes nothing.
    }
  }, pollMs);
  return () => {
    stopped = true;
    clearInterval(timer);
  };
}

/**
 * Renders the edit through the service into a file the user picks. Answers the error text
 * to show, or null when the export succeeded or nothing was asked.
 */
export async function runVideoExport(deps: ExportDeps, options: ExportOptions, onStart: () => void): Promise<string | null> {
  const { store, host } = deps;
  const fetchImpl = deps.fetch ?? fetch;
  const mediaPath = store.getState().videoPath;
  if (!mediaPath) return null;
  const outputPath = await host.saveFile(exportSaveDialog(mediaPath, options.format));
  if (!outputPath) return null;

  store.setExporting(true, 0);
  onStart();
  const stopPolling = pollProgress(store, fetchImpl, deps.pollMs ?? 500);
  try {
    const state = store.getState();
    const body = exportRequestBody(state, options, outputPath, store.getKeepSegments(), deletedWordsOf(state));
    const response = await postJson(`${state.backendUrl}/export`, body, fetchImpl);
    if (!response.ok) throw new Error(`Export failed: ${await serviceFailureReason(response)}`);
    stopPolling();
    store.setExporting(false, 100);
    return null;
  } catch (error) {
    stopPolling();
    console.error("Export error:", error);
    store.setExporting(false);
    return errorText(error) || "Export failed";
  }
}

/** Writes the edit as a timeline for an editing suite to a file the user picks; answers the error text or null. */
export async function runTimelineExport(deps: ExportDeps, format: TimelineFormat, onStart: () => void): Promise<string | null> {
  const { store, host } = deps;
  const mediaPath = store.getState().videoPath;
  if (!mediaPath) return null;
  const path = await host.saveFile(timelineSaveDialog(mediaPath, format));
  if (!path) return null;
  onStart();
  try {
    const state = store.getState();
    const response = await postJson(`${state.backendUrl}/export/timeline`, timelineRequestBody(state, format, path, store.getKeepSegments()), deps.fetch ?? fetch);
    if (!response.ok) throw new Error(`Timeline export failed: ${await serviceFailureReason(response)}`);
    return null;
  } catch (error) {
    console.error("Timeline export error:", error);
    return errorText(error) || "Timeline export failed";
  }
}

/** Writes the kept words as plain text or SRT to a file the user picks; answers the error text or null. */
export async function runTranscriptExport(deps: ExportDeps, format: TranscriptFormat, onStart: () => void): Promise<string | null> {
  const { store, host } = deps;
  const { videoPath, words } = store.getState();
  if (!videoPath || words.length === 0) return null;
  const path = await host.saveFile(transcriptSaveDialog(videoPath, format));
  if (!path) return null;
  onStart();
  try {
    const state = store.getState();
    const pieces = outputPiecesOf(state);
    const kept = keptWords(state.words, deletedWordsOf(state));
    await host.writeFile(path, transcriptText(format, kept, (t) => sourceToOutputTime(t, pieces)));
    return null;
  } catch (error) {
    console.error("Transcript export error:", error);
    return errorText(error) || "Transcript export failed";
  }
}
