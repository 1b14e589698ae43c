import type { AdditionalClip } from "./documentModel";

/** The last component of a path, split at either kind of slash. */
export function lastPathComponent(path: string): string {
  const parts = path.split(/[/\\]/);
  return parts[parts.length - 1];
}

export function clipLabel(path: string, label?: string): string {
  return label || lastPathComponent(path) || "Clip";
}

/**
 * "clip_" + milliseconds + "_" + four base-36 characters. On the rare repeat the next
 * millisecond is tried, so the search ends after at most one step per existing clip.
 */
export function newClipId(existing: readonly AdditionalClip[], nowMs: number, random: () => number): string {
  for (let ms = nowMs; ; ms++) {
    const suffix = Array.from({ length: 4 }, () => Math.floor(random() * 36).toString(36)).join("");
    const id = `clip_${ms}_${suffix}`;
    if (!existing.some((clip) => clip.id === id)) return id;
  }
}

/** Swaps the clip with the one `offset` places away; null when either is missing. */
export function reorderedClips(clips: readonly AdditionalClip[], id: string, offset: number): AdditionalClip[] | null {
  const from = clips.findIndex((clip) => clip.id === id);
  const to = from + offset;
  if (from < 0 || !Number.isInteger(to) || to < 0 || to >= clips.length) return null;
  const next = clips.slice();
  [next[from], next[to]] = [clips[to], clips[from]];
  return next;
}
