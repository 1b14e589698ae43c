import type { EditorStore } from "../core/editorStore";
import type { Word } from "../core/transcript";
import { serviceClient } from "../platform/serviceClient";
import { serviceFailureReason } from "../platform/serviceErrors";

/** The words on each side of a corrected one that are aligned with it: their shared edges move with it. */
const NEIGHBOURS = 1;

const pieces = (word: Word) => word.word.trim().split(/\s+/).length;

/**
 * Aligns a corrected word and its neighbours to their sound again through the service, so that their
 * edges follow the text; a word corrected into several ("cold hearted") becomes that many words. The
 * new edges complete the correction's undo step. An answer for a transcript that changed meanwhile is
 * dropped: its indices no longer hold. Answers the words that took the corrected one's place, or null.
 */
export async function realignCorrection(store: EditorStore, index: number, fetchImpl: typeof fetch = fetch): Promise<readonly Word[] | null> {
  const mark = store.editMark();
  const { words, videoPath, backendUrl, language } = store.getState();
  if (!videoPath || !words[index]) return null;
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
  if (now.words !== words || now.videoPath !== videoPath) return null;
  const counts = stretch.map(pieces);
  if (body.words.length !== counts.reduce((sum, count) => sum + count, 0)) return null;
  let taken = 0;
  const groups = counts.map((count) => body.words.slice(taken, (taken += count)));
  store.amendEdit(mark, () => store.replaceWordsInPlace(first, groups));
  return groups[index - first]!;
}

/** Makes an edit of the words, then aligns the word at `index` and its neighbours again in the same undo step. */
function editAndRealign(store: EditorStore, edit: () => void, index: number, fetchImpl: typeof fetch): Promise<readonly Word[] | null> {
  const before = store.getState().words;
  edit();
  if (store.getState().words === before) return Promise.resolve(null);
  return realignCorrection(store, index, fetchImpl).catch((error: unknown) => {
    console.error("Re-align error:", error);
    return null;
  });
}

/**
 * Changes a word's text and aligns it to its sound again, in one undo step; meanwhile the word keeps
 * its old edges, and a failed alignment leaves them. Answers what `realignCorrection` does.
 */
export function correctWord(store: EditorStore, index: number, text: string, fetchImpl: typeof fetch = fetch): Promise<readonly Word[] | null> {
  return editAndRealign(store, () => store.updateWordText(index, text), index, fetchImpl);
}

/** Joins words first..last into one ("cold" "hearted" into "coldhearted") and aligns it again, in one undo step. */
export function joinWordsAligned(store: EditorStore, first: number, last: number, fetchImpl: typeof fetch = fetch): Promise<readonly Word[] | null> {
  return editAndRealign(store, () => store.joinWordRange(first, last), first, fetchImpl);
}
