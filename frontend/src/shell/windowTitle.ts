/** The main window's title: the project's name, a dot while there are unsaved changes, and the program's name. */
export function windowTitle(projectName: string | null, mediaOpen: boolean, unsaved: boolean): string {
  if (!projectName && !mediaOpen) return "Quillcut";
  return `${projectName || "Untitled"}${unsaved ? " •" : ""} — Quillcut`;
}
