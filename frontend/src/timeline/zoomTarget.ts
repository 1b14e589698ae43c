import type { EditorState } from "../core/documentModel";

/**
 * What "Zoom to selection" shows, in source seconds: the marked range when both marks are set,
 * else the selected words from the first one's start to the last one's end; null with neither.
 */
export function zoomTarget(
  state: Pick<EditorState, "markInTime" | "markOutTime" | "selectedWordIndices" | "words">,
): { start: number; end: number } | null {
  const { markInTime, markOutTime, selectedWordIndices, words } = state;
  if (markInTime !== null && markOutTime !== null) return { start: Math.min(markInTime, markOutTime), end: Math.max(markInTime, markOutTime) };
  let start = Infinity;
  let end = -Infinity;
  for (const index of selectedWordIndices) {
    const word = words[index];
    if (!word) continue;
    start = Math.min(start, word.start);
    end = Math.max(end, word.end);
  }
  return start <= end ? { start, end } : null;
}
