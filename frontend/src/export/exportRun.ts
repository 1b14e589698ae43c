import type { EditorStore } from "../core/editorStore";
import { deletedWordsOf } from "../core/keepSegments";
import { outputPiecesOf, sourceToOutputTime } from "../core/outputTime";
import { errorText } from "../core/result";
import type { HostBridge } from "../platform/hostBridge";
import { serviceClient, type ServiceModels } from "../platform/serviceClient";
import { serviceFailureReason } from "../platform/serviceErrors";
import {
  exportRequestBody,
  exportSaveDialog,
  timelineRequestBody,
  timelineSaveDialog,
  type ExportOptions,
  type TimelineFormat,
} from "./exportRequest";
import { keptWords, transcriptSaveDialog, transcriptText, type TranscriptFormat } from "./transcriptText";
import { failureNotice, type Notice } from "../ui/messages";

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
      const response = await serviceClient(store.getState().backendUrl, fetchImpl).exportProgress();
      if (!response.ok) return;
      const report = await response.json();
      if (!stopped && report.running) store.setExporting(true, report.progress, report.place_in_line ?? null);
    } catch {
      // Progress is only shown; a missed report changes nothing.
    }
  }, pollMs);
  return () => {
    stopped = true;
    clearInterval(timer);
  };
}

/** A finished export, as the service describes what it wrote. */
export interface ExportedFile {
  path: string;
  /** Seconds. */
  duration: number;
  sizeBytes: number;
}

export type VideoExportOutcome = { ok: true; file: ExportedFile } | { ok: false; notice: Notice };

const EXPORT_FAILED = "The export could not be written. Check the output folder and the options, then try again.";
const SERVICE_UNREACHABLE = "The processing service could not be reached. Wait until it is back, then export again.";

/**
 * What a finished export's answer says of the file, with what the page asked for standing in for
 * anything missing: a service from before the answer carried the duration and size still runs on
 * after an update, and an unreadable answer follows a file that was written all the same.
 */
function exportedFile(answer: Partial<ServiceModels["ExportedMedia"]> | null, outputPath: string): ExportedFile {
  const number = (value: number | null | undefined) => (typeof value === "number" && Number.isFinite(value) ? value : 0);
  return { path: answer?.output_path ?? outputPath, duration: number(answer?.duration), sizeBytes: number(answer?.size_bytes) };
}

/**
 * Renders the edit through the service into a file the user picks. Answers what was written,
 * or the failure as a message; null when nothing was asked.
 */
export async function runVideoExport(deps: ExportDeps, options: ExportOptions, onStart: () => void): Promise<VideoExportOutcome | null> {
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
    const state = { ...store.getState(), videoPath: mediaPath };
    const body = exportRequestBody(state, options, outputPath, store.getKeepSegments(), deletedWordsOf(state));
    const response = await serviceClient(state.backendUrl, fetchImpl).exportMedia(body);
    if (!response.ok) throw new Error(`Export failed: ${await serviceFailureReason(response)}`);
    const answer = await response.json().catch(() => null);
    stopPolling();
    store.setExporting(false, 100);
    return { ok: true, file: exportedFile(answer, outputPath) };
  } catch (error) {
    stopPolling();
    console.error("Export error:", error);
    store.setExporting(false);
    // A request that got no answer at all fails as a TypeError: the service is not there.
    const sentence = error instanceof TypeError ? SERVICE_UNREACHABLE : EXPORT_FAILED;
    return { ok: false, notice: failureNotice("Export failed", sentence, errorText(error) || "Export failed") };
  }
}

/** Whether a fast export of the edit copies the streams, and if not what needs re-encoding, as the service decides. */
export interface CopyDecision {
  streamCopy: boolean;
  reasons: string[];
}

/** Asks the service how it would export the edit in fast mode; null when it cannot say. */
export async function askCopyDecision(store: EditorStore, options: ExportOptions, fetchImpl: typeof fetch = fetch, signal?: AbortSignal): Promise<CopyDecision | null> {
  const state = store.getState();
  const videoPath = state.videoPath;
  if (!videoPath) return null;
  try {
    const body = exportRequestBody({ ...state, videoPath }, { ...options, mode: "fast" }, "", store.getKeepSegments(), deletedWordsOf(state));
    const response = await serviceClient(state.backendUrl, fetchImpl).exportMethod(body, signal);
    if (!response.ok) return null;
    const answer = await response.json();
    return { streamCopy: answer.stream_copy, reasons: answer.reasons };
  } catch {
    return null;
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
    const response = await serviceClient(state.backendUrl, deps.fetch).exportTimeline(
      timelineRequestBody({ ...state, videoPath: mediaPath }, format, path, store.getKeepSegments()),
    );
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
