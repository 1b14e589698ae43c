import type { EditorStore } from "../core/editorStore";
import type { Word } from "../core/transcript";
import { serviceClient } from "../platform/serviceClient";
import { serviceFailureReason } from "../platform/serviceErrors";

/** The words on each side of a corrected one that are aligned with it: their shared edges move with it. */
const NEIGHBOURS = 1;

const pieces = (word: Word) => word.word.trim().split(/\s+/).length;

/**
 * Aligns a corrected word and its neighbours to their sound again through the service, so that their
 * edges follow the text; a word corrected into several ("cold hearted") becomes that many words. An
 * answer for a transcript that changed meanwhile is dropped: its indices no longer hold.
 */
export async function realignCorrection(store: EditorStore, index: number, fetchImpl: typeof fetch = fetch): Promise<void> {
  const { words, videoPath, backendUrl, language } = store.getState();
  if (!videoPath || !words[index]) return;
  const first = Math.max(0, index - NEIGHBOURS);
  const stretch = words.slice(first, index + NEIGHBOURS + 1);
  const response = await serviceClient(backendUrl, fetchImpl).alignWords({
    file_path: videoPath,
    language: language || null,
    words: stretch.map(({ word, start, end, confidence }) => ({ word, start, end, confidence })),
  });
  if (!response.ok) throw new Error(`Re-align failed: ${await serviceFailureReason(response)}`);
  const body = await response.json();
  const now = store.getState();
  if (now.words !== words || now.videoPath !== videoPath) return;
  const counts = stretch.map(pieces);
  if (body.words.length !== counts.reduce((sum, count) => sum + count, 0)) return;
  let taken = 0;
  store.replaceWordsInPlace(first, counts.map((count) => body.words.slice(taken, (taken += count))));
}
