import { MEDIA_FILTERS, PROJECT_FILTERS, SAVE_FILTERS } from "./dialogFilters";
import { DialogFolders, startingPath, type DialogOp } from "./dialogFolders";
import type { DialogFilter, HostTransport } from "./hostTransport";
import type { TranscriptionResult } from "./transcriptionResult";

export interface VideoInfo {
  duration: number;
  size: number;
  format: string;
  width: number;
  height: number;
  /** The picture's codec, or the sound's without a picture; empty when there is neither. */
  codec: string;
  fps: number;
}

export interface ModelInfo {
  name: string;
  path: string;
  size_bytes: number;
  kind: "whisper" | "llm";
  format: "ctranslate2" | "safetensors" | "gguf";
  /** Made on this machine, in the hub cache, or a folder the user added (which is never deleted). */
  source: "converted" | "hub" | "folder";
}

/** Where a recognition model is, once it is on this machine, and whether it had to be fetched or converted. */
export interface EnsuredModel {
  path: string;
  fetched: boolean;
}

/** Whether a feature can run on this machine and, when it cannot, the sentence saying why. */
export interface Availability {
  available: boolean;
  reason: string | null;
}

export interface OpenFileOptions {
  filters?: unknown;
  /** Which dialog this is, for the folder it starts in; by default its first filter's name. */
  kind?: string;
}

export interface SaveFileOptions extends OpenFileOptions {
  defaultPath?: unknown;
}

/** A project of File > Open Recent; one that has gone is still listed, as unavailable. */
export interface RecentProject {
  path: string;
  exists: boolean;
}

function recentProjects(answer: unknown): RecentProject[] {
  if (!Array.isArray(answer)) return [];
  return answer.filter(
    (entry): entry is RecentProject =>
      typeof entry === "object" && entry !== null && typeof entry.path === "string" && typeof entry.exists === "boolean",
  );
}

function filtersOr(requested: unknown, fallback: DialogFilter[]): DialogFilter[] {
  return Array.isArray(requested) ? (requested as DialogFilter[]) : fallback;
}

function singlePath(answer: unknown): string | null {
  return typeof answer === "string" ? answer : null;
}

/** The longest piece of an autosave in one message, in characters. */
export const AUTOSAVE_PIECE_LENGTH = 1 << 19;

/** The text in pieces of at most `length` characters, never parting the two halves of a surrogate pair. */
function textPieces(text: string, length: number): string[] {
  const pieces: string[] = [];
  let start = 0;
  do {
    let end = Math.min(start + length, text.length);
    const high = text.charCodeAt(end - 1);
    if (end < text.length && end - start > 1 && high >= 0xd800 && high <= 0xdbff) end--;
    pieces.push(text.slice(start, end));
    start = end;
  } while (start < text.length);
  return pieces;
}

/**
 * The interface's one way to the host: its commands, the native file dialogs and
 * whole-file text reading and writing. Host failures pass through unchanged.
 */
export class HostBridge {
  // The last autosave write or removal asked for; the next one waits for it.
  private autosaves: Promise<unknown> = Promise.resolve();

  constructor(
    private readonly transport: HostTransport,
    private readonly folders = new DialogFolders(globalThis.localStorage ?? null),
  ) {}

  async openFile(options?: OpenFileOptions): Promise<string | null> {
    return this.dialog("open", filtersOr(options?.filters, MEDIA_FILTERS), undefined, options?.kind);
  }

  async saveFile(options?: SaveFileOptions): Promise<string | null> {
    const defaultPath = typeof options?.defaultPath === "string" ? options.defaultPath : undefined;
    return this.dialog("save", filtersOr(options?.filters, SAVE_FILTERS), defaultPath, options?.kind);
  }

  async openProject(): Promise<string | null> {
    return this.dialog("open", PROJECT_FILTERS, await this.getProjectsDirectory());
  }

  async saveProject(): Promise<string | null> {
    return this.dialog("save", PROJECT_FILTERS, `${await this.getProjectsDirectory()}/project.ruro`);
  }

  /** The projects last opened or saved, newest first. */
  async recentProjects(): Promise<RecentProject[]> {
    return recentProjects(await this.transport.invoke("recent_projects", {}));
  }

  /** Puts a project the user opened or saved first in File > Open Recent. */
  async noteRecentProject(path: string): Promise<RecentProject[]> {
    return recentProjects(await this.transport.invoke("note_recent_project", { path }));
  }

  /** A folder the user chooses, starting beside the last one of its kind. */
  async chooseFolder(kind: string): Promise<string | null> {
    const remembered = this.folders.get(kind);
    const chosen = singlePath(await this.transport.folderDialog(remembered ? { filters: [], defaultPath: remembered } : { filters: [] }));
    if (chosen) this.folders.remember(kind, chosen);
    return chosen;
  }

  // Each kind of dialog starts in the folder its last choice was made in.
  private async dialog(op: DialogOp, filters: DialogFilter[], proposed?: string, kind?: string): Promise<string | null> {
    const key = kind ?? `${op}:${filters[0]?.name ?? ""}`;
    const defaultPath = startingPath(op, this.folders.get(key), proposed);
    const request = defaultPath === undefined ? { filters } : { filters, defaultPath };
    const chosen = singlePath(await (op === "open" ? this.transport.openDialog(request) : this.transport.saveDialog(request)));
    if (chosen) this.folders.remember(key, chosen);
    return chosen;
  }

  /** The processing service's address, which its launcher chose and named to the host. */
  async getBackendUrl(): Promise<string> {
    return (await this.transport.invoke("get_backend_url", {})) as string;
  }

  /** The access token of this run of the service, or null when the host was given none. */
  async getServiceToken(): Promise<string | null> {
    const token = await this.transport.invoke("get_service_token", {});
    return typeof token === "string" ? token : null;
  }

  async encryptString(data: string): Promise<string> {
    return (await this.transport.invoke("encrypt_string", { data })) as string;
  }

  async decryptString(encrypted: string): Promise<string> {
    return (await this.transport.invoke("decrypt_string", { encrypted })) as string;
  }

  async ensureModel(modelName: string): Promise<EnsuredModel> {
    return (await this.transport.invoke("ensure_model", { modelName })) as EnsuredModel;
  }

  async transcribe(filePath: string, modelName: string, language?: string): Promise<TranscriptionResult> {
    const args = language === undefined ? { filePath, modelName } : { filePath, modelName, language };
    return (await this.transport.invoke("transcribe_audio", args)) as TranscriptionResult;
  }

  readFile(path: string): Promise<string> {
    return this.transport.readTextFile(path);
  }

  async writeFile(path: string, contents: string): Promise<true> {
    await this.transport.writeTextFile(path, contents);
    return true;
  }

  async backgroundRemoval(): Promise<Availability> {
    return (await this.transport.invoke("is_background_removal_available", {})) as Availability;
  }

  /** The models on this machine, with the user's model folders among them. */
  async listModels(folders: readonly string[] = []): Promise<ModelInfo[]> {
    return (await this.transport.invoke("list_models", { folders })) as ModelInfo[];
  }

  /** The model a folder holds; fails with the reason when it holds none. */
  async inspectModelFolder(path: string): Promise<ModelInfo> {
    return (await this.transport.invoke("inspect_model_folder", { path })) as ModelInfo;
  }

  async deleteModel(path: string): Promise<null> {
    await this.transport.invoke("delete_model", { path });
    return null;
  }

  async logError(message: string, stack: string, componentStack: string): Promise<null> {
    await this.transport.invoke("log_error", { message, stack, componentStack });
    return null;
  }

  /**
   * Writes the autosave, in pieces of one message each: posting a text holds the page's thread a
   * millisecond or two a megabyte, so a long show's would hold it for more than a frame in one. The
   * host replaces the file once the last piece is in. Writes and removals take their turns, so the
   * pieces of two writes never mix.
   */
  writeAutosave(data: string): Promise<null> {
    return this.autosaveTurn(async () => {
      const pieces = textPieces(data, AUTOSAVE_PIECE_LENGTH);
      for (const [piece, text] of pieces.entries()) {
        await this.transport.invoke("write_autosave", { data: text, piece, more: piece < pieces.length - 1 });
      }
      return null;
    });
  }

  async readAutosave(): Promise<string | null> {
    return ((await this.transport.invoke("read_autosave", {})) as string | null) ?? null;
  }

  deleteAutosave(): Promise<null> {
    return this.autosaveTurn(async () => {
      await this.transport.invoke("delete_autosave", {});
      return null;
    });
  }

  private autosaveTurn<T>(step: () => Promise<T>): Promise<T> {
    const turn = this.autosaves.then(step);
    this.autosaves = turn.catch(() => undefined);
    return turn;
  }

  /** What ffprobe tells of a media file; fails when the file holds nothing it can read. */
  async getVideoInfo(inputPath: string): Promise<VideoInfo> {
    return (await this.transport.invoke("get_video_info", { inputPath })) as VideoInfo;
  }

  /** Ends the program: the page calls it once closing has been agreed to. */
  async quitApp(): Promise<void> {
    await this.transport.invoke("quit_app", {});
  }

  async setWindowTitle(title: string): Promise<void> {
    await this.transport.invoke("set_window_title", { title });
  }

  /** Shows a file chosen in a dialog in the desktop's file manager. */
  async showInFolder(path: string): Promise<void> {
    await this.transport.invoke("show_in_folder", { path });
  }

  /** Opens a file chosen in a dialog with the desktop's default application for it. */
  async openWithDefaultApp(path: string): Promise<void> {
    await this.transport.invoke("open_with_default_app", { path });
  }

  private async getProjectsDirectory(): Promise<string> {
    return (await this.transport.invoke("get_projects_directory", {})) as string;
  }
}
