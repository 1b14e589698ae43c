import type { ZoneKind } from "../core/documentModel";
import type { EditorStore } from "../core/editorStore";

/** The lowest and highest selected word, when both exist. */
export function selectedSpan(selected: readonly number[], wordCount: number): { first: number; last: number } | null {
  if (selected.length === 0) return null;
  const first = Math.min(...selected);
  const last = Math.max(...selected);
  return first >= 0 && last < wordCount ? { first, last } : null;
}

/**
 * A zone over words first..last. A cut deletes them the way every word deletion does (joints
 * placed in the quiet); the other kinds run from the first word's start to the last one's end.
 */
export function addZoneOverWords(
  store: Pick<EditorStore, "getState" | "deleteWordRange" | "addZone">,
  kind: ZoneKind,
  span: { first: number; last: number },
  value?: number,
): void {
  if (kind === "cut") {
    store.deleteWordRange(span.first, span.last);
    return;
  }
  const { words } = store.getState();
  store.addZone(kind, words[span.first]!.start, words[span.last]!.end, value);
}
