import { PROJECT_FILTERS } from "../platform/dialogFilters";
import { readFields } from "./documentSchema";
import { documentSnapshot } from "./documentSnapshot";
import type { EditorStore } from "./editorStore";
import type { ProjectFileHost } from "./hostPorts";
import {
  parseProjectText,
  projectName,
  projectSavePath,
  projectText,
  quickSaveProposedPath,
  type ProjectRecord,
} from "./projectFile";
import { errorText, failure, ok, type Result } from "./result";

export interface LoadedProject {
  projectName: string;
  droppedZones: number;
  /** The snapshot of the file as read, so a project that lost zones on loading shows as changed. */
  savedSnapshot: string;
}

export function droppedZonesMessage(count: number): string {
  return `${count} invalid zones were removed from the loaded project.`;
}

/**
 * Reads and loads a project file and makes it the store's project. On any failure the
 * document, its project path and the caller's saved snapshot stay as they were.
 */
export async function loadProjectFile(
  store: EditorStore,
  host: Pick<ProjectFileHost, "readFile">,
  path: string,
): Promise<Result<LoadedProject>> {
  let text: string;
  try {
    text = await host.readFile(path);
  } catch (error) {
    return failure(errorText(error));
  }
  const parsed = parseProjectText(text);
  if (!parsed.ok) return parsed;
  const savedSnapshot = documentSnapshot(readFields(parsed.value, store.getState().backendUrl));
  const droppedZones = store.loadProject(parsed.value);
  store.setProjectFilePath(path);
  return ok({ projectName: projectName(path), droppedZones, savedSnapshot });
}

export type SaveOutcome =
  | { status: "saved"; path: string; savedSnapshot: string }
  | { status: "cancelled" }
  | { status: "failed"; error: string };

/** Writes a record built earlier and makes the path the store's project; the snapshot is the live one at the end. */
async function writeProject(
  store: EditorStore,
  host: Pick<ProjectFileHost, "writeFile">,
  record: ProjectRecord,
  chosenPath: string,
): Promise<SaveOutcome> {
  const path = projectSavePath(chosenPath);
  try {
    await host.writeFile(path, projectText(record));
  } catch (error) {
    return { status: "failed", error: errorText(error) };
  }
  store.savedTo(path, record.createdAt);
  return { status: "saved", path, savedSnapshot: documentSnapshot(store.getState()) };
}

function buildRecord(store: EditorStore): ProjectRecord | { status: "failed"; error: string } {
  try {
    return store.saveProject();
  } catch (error) {
    return { status: "failed", error: errorText(error) };
  }
}

/** Saves to a path; the record is the document as it was when the save began. */
export async function saveProjectTo(store: EditorStore, host: Pick<ProjectFileHost, "writeFile">, path: string): Promise<SaveOutcome> {
  const record = buildRecord(store);
  return "status" in record ? record : writeProject(store, host, record, path);
}

/** Asks the host for a path; a dialog that fails counts as a failed save. */
async function askPath(ask: () => Promise<string | null>): Promise<string | null | { status: "failed"; error: string }> {
  try {
    return await ask();
  } catch (error) {
    return { status: "failed", error: errorText(error) };
  }
}

/** Save As: asks for a path in the projects folder; a cancelled dialog writes nothing. */
export async function saveProjectAs(store: EditorStore, host: Pick<ProjectFileHost, "saveProject" | "writeFile">): Promise<SaveOutcome> {
  const path = await askPath(() => host.saveProject());
  if (path !== null && typeof path === "object") return path;
  return path ? saveProjectTo(store, host, path) : { status: "cancelled" };
}

/** Save: to the project's own path, or Save As when it has none yet. */
export async function saveProject(store: EditorStore, host: Pick<ProjectFileHost, "saveProject" | "writeFile">): Promise<SaveOutcome> {
  const path = store.getState().projectFilePath;
  return path ? saveProjectTo(store, host, path) : saveProjectAs(store, host);
}

/**
 * The save shortcut: nothing without media and words; without a project path it proposes
 * one beside the media. The project name in the header is left as it was.
 */
export async function quickSave(
  store: EditorStore,
  host: Pick<ProjectFileHost, "saveFile" | "writeFile">,
): Promise<SaveOutcome | { status: "skipped" }> {
  const { videoPath, words, projectFilePath } = store.getState();
  if (!videoPath || words.length === 0) return { status: "skipped" };
  const record = buildRecord(store);
  if ("status" in record) return record;
  const path =
    projectFilePath ??
    (await askPath(() => host.saveFile({ defaultPath: quickSaveProposedPath(videoPath), filters: PROJECT_FILTERS })));
  if (path !== null && typeof path === "object") return path;
  return path ? writeProject(store, host, record, path) : { status: "cancelled" };
}
