import type { CutRange, SilenceRange, SilenceTrimGroup, SilenceTrimSettings } from "./documentModel";
import { isAtLeastMinimumLength } from "./zones";

/**
 * The cuts of one silence pass: each pause shrunk by the buffers (pre keeps some of the
 * pause after the speech before it, post some before the speech after it) and bounded by
 * the media's length when known. Pauses that shrink below the minimum yield no cut.
 */
export function buildTrimCuts(
  sourceRanges: readonly SilenceRange[],
  settings: SilenceTrimSettings,
  duration: number,
  groupId: string,
  nextCutId: () => string,
): CutRange[] {
  const pre = settings.preBufferMs / 1000;
  const post = settings.postBufferMs / 1000;
  const limit = duration > 0 ? duration : Infinity;
  const cuts: CutRange[] = [];
  for (const range of sourceRanges) {
    const start = Math.max(0, range.start + pre);
    const end = Math.min(limit, range.end - post);
    if (!isAtLeastMinimumLength(start, end)) continue;
    cuts.push({ id: nextCutId(), start, end, trimGroupId: groupId });
  }
  return cuts;
}

export interface TrimPass {
  groupId?: string;
  sourceRanges: SilenceRange[];
  settings: SilenceTrimSettings;
}

export interface TrimPassResult {
  cutRanges: CutRange[];
  silenceTrimGroups: SilenceTrimGroup[];
  groupId: string;
  appliedCount: number;
}

/** Applies a pass as a new group, or re-applies an existing one in place of its old cuts. */
export function applyTrimPass(
  current: { cutRanges: CutRange[]; silenceTrimGroups: SilenceTrimGroup[]; duration: number },
  pass: TrimPass,
  now: string,
  ids: { groupId: () => string; cutId: () => string },
): TrimPassResult {
  const existing = current.silenceTrimGroups.find((group) => group.id === pass.groupId);
  const groupId = existing ? existing.id : ids.groupId();
  const group: SilenceTrimGroup = {
    id: groupId,
    sourceRanges: pass.sourceRanges,
    settings: pass.settings,
    createdAt: existing ? existing.createdAt : now,
    updatedAt: now,
  };
  const cuts = buildTrimCuts(pass.sourceRanges, pass.settings, current.duration, groupId, ids.cutId);
  const otherCuts = current.cutRanges.filter((cut) => cut.trimGroupId !== groupId);
  const silenceTrimGroups = existing
    ? current.silenceTrimGroups.map((entry) => (entry === existing ? group : entry))
    : [...current.silenceTrimGroups, group];
  return { cutRanges: [...otherCuts, ...cuts], silenceTrimGroups, groupId, appliedCount: cuts.length };
}
