import { isProjectPath } from "../core/projectFile";
import { MEDIA_FILTERS } from "../platform/dialogFilters";

const MEDIA_EXTENSIONS = new Set(MEDIA_FILTERS.flatMap((filter) => filter.extensions).filter((extension) => extension !== "*"));

function isKnownMedia(path: string): boolean {
  const dot = path.lastIndexOf(".");
  return dot > path.lastIndexOf("/") && MEDIA_EXTENSIONS.has(path.slice(dot + 1).toLowerCase());
}

export type DroppedFiles = { kind: "file"; path: string } | { kind: "tracks"; paths: string[] };

/**
 * What a drop opens: a project first; several media files together, as the tracks of one
 * recording; else one media file the open dialog lists, else the first file, which opening then
 * judges as it judges any file (it may still be media).
 */
export function droppedFilesToOpen(paths: readonly string[]): DroppedFiles | null {
  const project = paths.find(isProjectPath);
  const media = paths.filter(isKnownMedia);
  if (!project && media.length > 1) return { kind: "tracks", paths: media };
  const path = project ?? media[0] ?? paths[0];
  return path ? { kind: "file", path } : null;
}
