import type { EditorStore } from "../core/editorStore";
import type { Word } from "../core/transcript";
import { serviceClient, type ServiceClient, type ServiceModels, type ServiceResponse } from "../platform/serviceClient";
import { serviceFailureReason } from "../platform/serviceErrors";
import { failureNotice, type Notice } from "../ui/messages";
import { providerOf, type AiSettingsState, type AiSettingsStore, type ClipSuggestion } from "./aiSettingsStore";
import { readyLocalModel } from "./localModel";

type ProviderChoice = Pick<AiSettingsState, "providers" | "defaultProvider">;
type ProviderMembers = Pick<ServiceModels["ClipRequest"], "provider" | "model" | "api_key" | "base_url">;

/** The provider members of every AI request: empty keys and addresses are left out, not sent blank. */
export function providerMembers(settings: ProviderChoice): ProviderMembers {
  const config = providerOf(settings, settings.defaultProvider);
  const members: ProviderMembers = { provider: settings.defaultProvider, model: config.model };
  if (config.apiKey) members.api_key = config.apiKey;
  if (config.baseUrl) members.base_url = config.baseUrl;
  return members;
}

const transcriptText = (words: readonly Word[]) => words.map((w) => w.word).join(" ");

export function fillerRequest(words: readonly Word[], settings: ProviderChoice & Pick<AiSettingsState, "customFillerWords">) {
  return {
    transcript: transcriptText(words),
    words: words.map((w, index) => ({ index, word: w.word })),
    ...providerMembers(settings),
    ...(settings.customFillerWords ? { custom_filler_words: settings.customFillerWords } : {}),
  };
}

export const CLIP_TARGET_SECONDS = 60;

export function clipRequest(words: readonly Word[], settings: ProviderChoice) {
  return {
    transcript: transcriptText(words),
    words: words.map((w, index) => ({ index, word: w.word, start: w.start, end: w.end })),
    ...providerMembers(settings),
    target_duration: CLIP_TARGET_SECONDS,
  };
}

/** The `error` text of an AI endpoint's failure body, or the fallback with the status code. */
async function aiFailure(response: Response, fallback: string): Promise<Error> {
  const body: unknown = await response.json().catch(() => ({}));
  const error = body && typeof body === "object" ? (body as { error?: unknown }).error : undefined;
  return new Error(typeof error === "string" && error ? error : `${fallback} (${response.status})`);
}

export interface AiRun {
  ai: AiSettingsStore;
  words: readonly Word[];
  backendUrl: string;
  fetchImpl?: typeof fetch;
  /** How the run waits between two looks at a job getting the local model ready. */
  wait?: (ms: number) => Promise<void>;
}

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

interface AiRequest<T> {
  send: (service: ServiceClient) => Promise<ServiceResponse<T>>;
  busyMessage: string;
  failureText: string;
  accept: (answer: T) => void;
  /** Whether the local model answers this request itself, so it must be on this machine first. */
  asksLocalModel: boolean;
}

/**
 * One AI request under the shared busy state. Answers the error text to show, or null on success
 * and when the user cancelled getting the local model ready; an earlier result stays in place
 * when the request fails.
 */
async function runAiRequest<T>(
  { ai, words, backendUrl, fetchImpl = fetch, wait = pause }: AiRun,
  { send, busyMessage, failureText, accept, asksLocalModel }: AiRequest<T>,
): Promise<string | null> {
  if (words.length === 0) return null;
  ai.setProcessing(true, busyMessage);
  try {
    const service = serviceClient(backendUrl, fetchImpl);
    const settings = ai.getState();
    if (asksLocalModel && settings.defaultProvider === "local") {
      if (!(await readyLocalModel(service, ai, providerOf(settings, "local").model, wait))) return null;
      ai.setProcessing(true, busyMessage);
    }
    const response = await send(service);
    if (!response.ok) throw await aiFailure(response, failureText);
    accept(await response.json());
    return null;
  } catch (error) {
    console.error(error);
    return (error instanceof Error && error.message) || failureText;
  } finally {
    ai.setProcessing(false);
  }
}

export function detectFillers(run: AiRun): Promise<string | null> {
  const body = fillerRequest(run.words, run.ai.getState());
  return runAiRequest(run, {
    send: (service) => service.fillerRemoval(body),
    busyMessage: "Detecting filler words...",
    failureText: "Filler detection failed",
    accept: (answer) => run.ai.setFillerResult(answer),
    // Filler words are found by rule when the local model is chosen.
    asksLocalModel: false,
  });
}

export function findClips(run: AiRun): Promise<string | null> {
  const body = clipRequest(run.words, run.ai.getState());
  return runAiRequest(run, {
    send: (service) => service.createClip(body),
    busyMessage: "Finding best clip segments...",
    failureText: "Clip creation failed",
    accept: (answer) => run.ai.setClipSuggestions(answer.clips),
    asksLocalModel: true,
  });
}

/** The stretch of the media each chapter covers: from its marker (the first from the start) to the next one, the last to the end. */
export function chapterSpans(markerTimes: readonly number[], duration: number): { start: number; end: number }[] {
  return markerTimes.map((time, i) => ({ start: i === 0 ? 0 : time, end: markerTimes[i + 1] ?? duration }));
}

/** Asks for a title for each chapter; `accept` gets one per chapter, null where nothing is said. */
export function suggestChapterTitles(
  run: AiRun,
  markerTimes: readonly number[],
  duration: number,
  accept: (titles: (string | null)[]) => void,
): Promise<string | null> {
  const body = {
    words: run.words.map((w, index) => ({ index, word: w.word, start: w.start, end: w.end })),
    chapters: chapterSpans(markerTimes, duration),
    ...providerMembers(run.ai.getState()),
  };
  return runAiRequest(run, {
    send: (service) => service.chapterTitles(body),
    busyMessage: "Suggesting chapter titles...",
    failureText: "Chapter titles failed",
    accept: (answer) => accept(answer.titles),
    asksLocalModel: true,
  });
}

/**
 * Cuts every detected filler word, highest index first, as one undo step: a long list neither
 * needs an undo per word nor pushes the earlier edits out of the history.
 */
export function applyAllFillers(editor: Pick<EditorStore, "getState" | "deleteWordRange" | "beginHistoryGroup">, ai: AiSettingsStore): void {
  const result = ai.getState().fillerResult;
  if (!result) return;
  const count = editor.getState().words.length;
  const indices = result.fillerWords
    .map((entry) => entry.index)
    .filter((index) => Number.isInteger(index) && index >= 0 && index < count)
    .sort((a, b) => b - a);
  const closeGroup = editor.beginHistoryGroup();
  try {
    for (const index of indices) editor.deleteWordRange(index, index);
  } finally {
    closeGroup();
  }
  ai.setFillerResult(null);
}

/** A clip title made safe for a file name: ASCII letters, digits, "_" and "-" only, at most 40 characters. */
export function safeClipName(title: string): string {
  return [...title]
    .map((char) => (/^[A-Za-z0-9_-]$/.test(char) ? char : "_"))
    .join("")
    .slice(0, 40);
}

/** "<title>_clip.mp4" in the media file's folder, with the media path's own separator. */
export function clipOutputPath(videoPath: string, title: string): string {
  const separator = videoPath.includes("\\") ? "\\" : "/";
  const name = `${safeClipName(title)}_clip.mp4`;
  const end = videoPath.lastIndexOf(separator);
  return end < 0 ? name : `${videoPath.slice(0, end)}${separator}${name}`;
}

/** Exports one suggestion as it is in the source, by stream copy; answers the message to show. */
export async function exportClip(
  clip: ClipSuggestion,
  videoPath: string,
  backendUrl: string,
  fetchImpl: typeof fetch = fetch,
): Promise<Notice> {
  try {
    const response = await serviceClient(backendUrl, fetchImpl).exportMedia({
      input_path: videoPath,
      output_path: clipOutputPath(videoPath, clip.title),
      keep_segments: [{ start: clip.startTime, end: clip.endTime }],
      mode: "fast",
      format: "mp4",
    });
    if (!response.ok) throw new Error(`Export failed: ${await serviceFailureReason(response)}`);
    const answer = await response.json();
    return { title: "Clip exported", text: `Clip exported to: ${answer.output_path}` };
  } catch (error) {
    console.error(error);
    return failureNotice(
      "Clip not exported",
      "The clip could not be exported. Check that the processing service is running, then try again.",
      error,
    );
  }
}

/** A suggestion's length as shown on its card: whole seconds, halves rounded up. */
export const clipSeconds = (clip: ClipSuggestion) => `${Math.round(clip.endTime - clip.startTime)}s`;
