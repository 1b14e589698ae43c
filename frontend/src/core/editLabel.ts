import type { EditorDocument } from "./documentModel";
import { mergeCutRanges, type Span } from "./adjustedTimeline";
import { deletedWordIndices } from "./keepSegments";
import { speakersOf } from "./speakers";
import type { Word } from "./transcript";
import { trimPassName } from "./trimPassName";
import { ZONE_KIND_TABLE } from "./zoneKinds";

/**
 * What one step of the history did, in a few words ("cut 3 words", "add mute zone"), read from
 * the documents before and after it. The history keeps whole documents rather than commands,
 * so the difference is the one true account of a step, however many operations made it.
 */
export function editLabel(before: EditorDocument, after: EditorDocument): string {
  return (
    mediaChange(before, after) ??
    wordsChange(before, after) ??
    trimPassChange(before, after) ??
    cutsChange(before, after) ??
    otherZonesChange(before, after) ??
    (before.globalGainDb !== after.globalGainDb ? "change global gain" : null) ??
    zoneChange("marker", before.timelineMarkers, after.timelineMarkers) ??
    zoneChange("clip", before.additionalClips, after.additionalClips) ??
    musicChange(before, after) ??
    (before.zoomConfig !== after.zoomConfig ? "change zoom" : null) ??
    "edit"
  );
}

/** The first zone kind other than cuts (which count the words they take) whose list changed. */
function otherZonesChange(before: EditorDocument, after: EditorDocument): string | null {
  for (const { kind, list } of ZONE_KIND_TABLE) {
    const label = kind === "cut" ? null : zoneChange(`${kind} zone`, before[list], after[list]);
    if (label) return label;
  }
  return null;
}

function count(n: number, noun: string): string {
  return `${n} ${noun}${n === 1 ? "" : "s"}`;
}

function mediaChange(before: EditorDocument, after: EditorDocument): string | null {
  if (before.videoPath === after.videoPath) return null;
  if (after.videoPath === null) return "new project";
  if (before.words === after.words && before.words.length > 0) return "relocate media";
  return after.words.length > 0 ? "open project" : "open media";
}

function wordsChange(before: EditorDocument, after: EditorDocument): string | null {
  if (before.words === after.words) return null;
  if (before.words.length === 0) return "transcription";
  if (before.words.length !== after.words.length) return "re-transcribe";
  const edited = after.words.filter((word, i) => word.word !== before.words[i].word).length;
  if (edited > 0) return `edit ${count(edited, "word")}`;
  return speakersChange(before.words, after.words) ?? "re-transcribe";
}

/** A step that changed only who speaks: labelling, a rename, a merge or words given to a speaker. */
function speakersChange(before: readonly Word[], after: readonly Word[]): string | null {
  const moved = after.flatMap((word, i) => (word.speaker !== before[i].speaker ? [i] : []));
  // A labelling that heard the same speakers may still be surer or less sure of them.
  const doubtsChanged = after.some((word, i) => word.speakerConfidence !== before[i].speakerConfidence);
  if (moved.length === 0) return doubtsChanged ? "label speakers" : null;
  if (before.every((word) => word.speaker == null)) return "label speakers";
  const from = new Set(moved.map((i) => before[i].speaker));
  const to = new Set(moved.map((i) => after[i].speaker));
  const [old] = from;
  const movedSet = new Set(moved);
  const wholeSpeaker = from.size === 1 && to.size === 1 && old != null && before.every((word, i) => word.speaker !== old || movedSet.has(i));
  if (!wholeSpeaker) return `change speaker of ${count(moved.length, "word")}`;
  return speakersOf(before).includes(after[moved[0]!].speaker!) ? "merge speakers" : "rename speaker";
}

function trimPassChange(before: EditorDocument, after: EditorDocument): string | null {
  if (before.silenceTrimGroups === after.silenceTrimGroups) return null;
  const { added, removed } = diffById(before.silenceTrimGroups, after.silenceTrimGroups);
  if (added.length === 1 && removed.length === 0) return trimPassName(added[0].id);
  if (removed.length === 1 && added.length === 0) return `remove ${trimPassName(removed[0].id)}`;
  const changed = after.silenceTrimGroups.find((group, i) => group !== before.silenceTrimGroups[i]);
  return changed && added.length === 0 && removed.length === 0 ? `reapply ${trimPassName(changed.id)}` : "change pause trims";
}

function cutsChange(before: EditorDocument, after: EditorDocument): string | null {
  if (before.cutRanges === after.cutRanges) return null;
  const words = deletedWordsGained(before, after);
  if (words > 0) return `cut ${count(words, "word")}`;
  if (words < 0) return `restore ${count(-words, "word")}`;
  return zoneChange("cut", before.cutRanges, after.cutRanges);
}

/**
 * How many more words the cuts take whole after the step than before (fewer: negative). Only words
 * under a cut one side has and the other lacks can change, and only cuts reaching those words can
 * cover them, so only those are weighed: the label of an undo costs next to nothing on long media.
 */
function deletedWordsGained(before: EditorDocument, after: EditorDocument): number {
  const beforeCuts = new Set(before.cutRanges);
  const afterCuts = new Set(after.cutRanges);
  const changed = [...after.cutRanges.filter((cut) => !beforeCuts.has(cut)), ...before.cutRanges.filter((cut) => !afterCuts.has(cut))];
  const touched = wordsUnder(after.words, mergeCutRanges(changed, Infinity));
  if (touched.length === 0) return 0;
  const from = touched.reduce((earliest, word) => Math.min(earliest, word.start), Infinity);
  const to = touched.reduce((latest, word) => Math.max(latest, word.end), -Infinity);
  const deleted = (doc: EditorDocument) => {
    const reaching = doc.cutRanges.filter((cut) => cut.start <= to && cut.end >= from);
    return deletedWordIndices(touched, mergeCutRanges(reaching, Infinity)).length;
  };
  return deleted(after) - deleted(before);
}

/** The words (in time order) that overlap any of the merged, sorted spans. */
function wordsUnder<W extends Span>(words: readonly W[], spans: readonly Span[]): W[] {
  const found: W[] = [];
  let s = 0;
  for (const word of words) {
    while (s < spans.length && spans[s].end <= word.start) s++;
    if (s < spans.length && spans[s].start < word.end) found.push(word);
  }
  return found;
}

function zoneChange<T extends { id: string }>(noun: string, before: readonly T[], after: readonly T[]): string | null {
  if (before === after) return null;
  const { added, removed } = diffById(before, after);
  if (added.length > 0 && removed.length === 0) return added.length === 1 ? `add ${noun}` : `add ${count(added.length, noun)}`;
  if (removed.length > 0 && added.length === 0)
    return removed.length === 1 ? `remove ${noun}` : `remove ${count(removed.length, noun)}`;
  return added.length === 0 && removed.length === 0 ? `change ${noun}` : `change ${noun}s`;
}

function musicChange(before: EditorDocument, after: EditorDocument): string | null {
  if (before.backgroundMusic === after.backgroundMusic) return null;
  if (before.backgroundMusic === null) return "add background music";
  return after.backgroundMusic === null ? "remove background music" : "change background music";
}

function diffById<T extends { id: string }>(before: readonly T[], after: readonly T[]): { added: T[]; removed: T[] } {
  const beforeIds = new Set(before.map((entry) => entry.id));
  const afterIds = new Set(after.map((entry) => entry.id));
  return {
    added: after.filter((entry) => !beforeIds.has(entry.id)),
    removed: before.filter((entry) => !afterIds.has(entry.id)),
  };
}
