import type { EditorState, ZoneKind } from "../core/documentModel";
import type { EditorStore } from "../core/editorStore";
import { isAtLeastMinimumLength } from "../core/zones";
import { addZoneOverWords, selectedRuns, type WordRun } from "../transcript/wordZones";

/** What a zone button or the cut shortcut makes its zone from. */
export type ZoneSource =
  | { from: "marks"; start: number; end: number }
  /** Both marks set but too close together: nothing is added, the marks are cleared all the same. */
  | { from: "short marks" }
  | { from: "selection"; runs: WordRun[] };

type Facts = Pick<EditorState, "markInTime" | "markOutTime" | "selectedWordIndices" | "words">;

function fromMarks({ markInTime, markOutTime }: Facts): ZoneSource | null {
  if (markInTime === null || markOutTime === null) return null;
  const start = Math.min(markInTime, markOutTime);
  const end = Math.max(markInTime, markOutTime);
  return isAtLeastMinimumLength(start, end) ? { from: "marks", start, end } : { from: "short marks" };
}

function fromSelection({ selectedWordIndices, words }: Facts): ZoneSource | null {
  const runs = selectedRuns(selectedWordIndices, words.length);
  return runs && { from: "selection", runs };
}

/**
 * The toolbar's zone buttons take the marks before the selected words; the cut shortcut the
 * selection before the marks. Null: neither is there.
 */
export function zoneSource(facts: Facts, first: "marks" | "selection"): ZoneSource | null {
  return first === "marks"
    ? (fromMarks(facts) ?? fromSelection(facts))
    : (fromSelection(facts) ?? fromMarks(facts));
}

/** Adds the zone a source gives (words stay selected) and uses the marks up; says whether a zone was added. */
export function addZoneFrom(
  store: Pick<EditorStore, "getState" | "addZone" | "deleteWordRange" | "clearMarkRange" | "beginHistoryGroup">,
  source: ZoneSource,
  kind: ZoneKind,
  value?: number,
): boolean {
  if (source.from === "selection") {
    addZoneOverWords(store, kind, source.runs, value);
    return true;
  }
  if (source.from === "marks") store.addZone(kind, source.start, source.end, value);
  store.clearMarkRange();
  return source.from === "marks";
}
