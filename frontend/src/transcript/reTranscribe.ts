import { softAssert } from "../core/softAssert";
import type { EditorStore } from "../core/editorStore";
import { serviceClient } from "../platform/serviceClient";
import { serviceFailureReason } from "../platform/serviceErrors";

/**
 * Re-transcribes the selected stretch through the service and splices the answer in. An
 * answer for a transcript that has changed meanwhile is dropped: its indices no longer hold.
 */
export async function reTranscribeSelection(store: EditorStore, fetchImpl: typeof fetch = fetch): Promise<void> {
  const { words, selectedWordIndices, videoPath, backendUrl } = store.getState();
  if (!videoPath || selectedWordIndices.length === 0) return;
  const sorted = [...selectedWordIndices].sort((a, b) => a - b);
  const first = sorted[0]!;
  const last = sorted[sorted.length - 1]!;
  softAssert(first >= 0 && first < words.length && last >= 0 && last < words.length, "handleReTranscribe: sorted indices out of bounds");
  const firstWord = words[first];
  const lastWord = words[last];
  if (!firstWord || !lastWord) return;

  const response = await serviceClient(backendUrl, fetchImpl).transcribeSegment({
    file_path: videoPath,
    start: firstWord.start,
    end: lastWord.end,
  });
  if (!response.ok) throw new Error(`Re-transcribe failed: ${await serviceFailureReason(response)}`);
  const body = await response.json();
  const now = store.getState();
  if (now.words !== words || now.videoPath !== videoPath) return;
  store.replaceWordRange(first, last, body.words);
}
