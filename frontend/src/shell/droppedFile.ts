import { isProjectPath } from "../core/projectFile";
import { MEDIA_FILTERS } from "../platform/dialogFilters";

const MEDIA_EXTENSIONS = new Set(MEDIA_FILTERS.flatMap((filter) => filter.extensions).filter((extension) => extension !== "*"));

function isKnownMedia(path: string): boolean {
  const dot = path.lastIndexOf(".");
  return dot > path.lastIndexOf("/") && MEDIA_EXTENSIONS.has(path.slice(dot + 1).toLowerCase());
}

/**
 * The one file of a drop to open: a project first, then media the open dialog lists, else the
 * first file, which opening then judges as it judges any file (it may still be media).
 */
export function droppedFileToOpen(paths: readonly string[]): string | null {
  return paths.find(isProjectPath) ?? paths.find(isKnownMedia) ?? paths[0] ?? null;
}
