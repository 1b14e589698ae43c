import type { Chapter } from "../core/documentModel";

/** Chapters closer than this in the export are not shown as chapters by the video site. */
export const MIN_CHAPTER_SECONDS = 10;

const twoDigits = (value: number) => String(value).padStart(2, "0");

/** A chapter start as a video description lists it: M:SS padded to MM:SS, with hours only when there are any. */
function chapterTimestamp(t: number): string {
  const hours = Math.floor(t / 3600);
  const minutes = Math.floor((t % 3600) / 60);
  const seconds = Math.floor(t % 60);
  const rest = `${twoDigits(minutes)}:${twoDigits(seconds)}`;
  return hours > 0 ? `${hours}:${rest}` : rest;
}

export interface ChapterList {
  /** One line per chapter, timestamp then title, without a final line feed. */
  text: string;
  /** Titles of neighbouring chapters that start less than the minimum apart in the export. */
  tooClose: [string, string][];
}

/**
 * The chapters as a video description lists them, at their times in the exported edit. The
 * first chapter starts at 00:00, as the description format asks.
 */
export function chapterList(chapters: readonly Chapter[], toOutput: (source: number) => number): ChapterList {
  const timed = chapters
    .map((chapter, index) => ({ label: chapter.label, time: index === 0 ? 0 : toOutput(chapter.startTime) }))
    .sort((a, b) => a.time - b.time);
  const tooClose: [string, string][] = [];
  for (let i = 1; i < timed.length; i++) {
    if (timed[i].time - timed[i - 1].time < MIN_CHAPTER_SECONDS) tooClose.push([timed[i - 1].label, timed[i].label]);
  }
  return { text: timed.map((chapter) => `${chapterTimestamp(chapter.time)} ${chapter.label}`).join("\n"), tooClose };
}

/** What to tell the user about chapters too close together, or null when all are far enough apart. */
export function tooCloseNotice(tooClose: readonly [string, string][]): string | null {
  if (tooClose.length === 0) return null;
  const pairs = tooClose.map(([a, b]) => `"${a}" and "${b}"`).join(", ");
  return `Chapters ${pairs} start less than ${MIN_CHAPTER_SECONDS} s apart in the export; video sites need at least ${MIN_CHAPTER_SECONDS} s per chapter, so move or remove one of each pair.`;
}
