import type { Chapter } from "../core/documentModel";

const twoDigits = (value: number) => String(value).padStart(2, "0");

/** A chapter start as a video description lists it: M:SS padded to MM:SS, with hours only when there are any. */
function chapterTimestamp(t: number): string {
  const hours = Math.floor(t / 3600);
  const minutes = Math.floor((t % 3600) / 60);
  const seconds = Math.floor(t % 60);
  const rest = `${twoDigits(minutes)}:${twoDigits(seconds)}`;
  return hours > 0 ? `${hours}:${rest}` : rest;
}

/** One line per chapter, timestamp then title, without a final line feed. */
export function chapterText(chapters: readonly Chapter[]): string {
  return chapters.map((chapter) => `${chapterTimestamp(chapter.startTime)} ${chapter.label}`).join("\n");
}
