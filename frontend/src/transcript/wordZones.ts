import type { ZoneKind } from "../core/documentModel";
import type { EditorStore } from "../core/editorStore";
import { wordRuns } from "../core/transcript";

/** A stretch of neighbouring words, by their first and last index. */
export type WordRun = { first: number; last: number };

/**
 * The selected words as runs of neighbours: one for a stretch, several for words spread over the
 * transcript (all of one speaker's); null without a selection or when one lies past the words.
 */
export function selectedRuns(selected: readonly number[], wordCount: number): WordRun[] | null {
  if (selected.length === 0 || selected.some((index) => !Number.isInteger(index) || index < 0 || index >= wordCount)) return null;
  return wordRuns(selected);
}

/**
 * A zone over each run of words, all in one undo step. A cut deletes them the way every word
 * deletion does (joints placed in the quiet); the other kinds run from a run's first word's start
 * to its last one's end.
 */
export function addZoneOverWords(
  store: Pick<EditorStore, "getState" | "deleteWordRange" | "addZone" | "beginHistoryGroup">,
  kind: ZoneKind,
  runs: readonly WordRun[],
  value?: number,
): void {
  const { words } = store.getState();
  const closeGroup = store.beginHistoryGroup();
  try {
    for (const { first, last } of runs) {
      if (kind === "cut") store.deleteWordRange(first, last);
      else store.addZone(kind, words[first]!.start, words[last]!.end, value);
    }
  } finally {
    closeGroup();
  }
}
