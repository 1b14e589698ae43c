import { MEDIA_FILTERS, PROJECT_FILTERS, SAVE_FILTERS } from "./dialogFilters";
import type { DialogFilter, HostTransport } from "./hostTransport";
import { BACKEND_URL } from "./serviceClient";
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
}

export interface OpenFileOptions {
  filters?: unknown;
}

export interface SaveFileOptions {
  defaultPath?: unknown;
  filters?: unknown;
}

function filtersOr(requested: unknown, fallback: DialogFilter[]): DialogFilter[] {
  return Array.isArray(requested) ? (requested as DialogFilter[]) : fallback;
}

function singlePath(answer: unknown): string | null {
  return typeof answer === "string" ? answer : null;
}

/**
 * The interface's one way to the host: its commands, the native file dialogs and
 * whole-file text reading and writing. Host failures pass through unchanged.
 */
export class HostBridge {
  constructor(private readonly transport: HostTransport) {}

  async openFile(options?: OpenFileOptions): Promise<string | null> {
    return singlePath(await this.transport.openDialog({ filters: filtersOr(options?.filters, MEDIA_FILTERS) }));
  }

  async saveFile(options?: SaveFileOptions): Promise<string | null> {
    const defaultPath = typeof options?.defaultPath === "string" ? options.defaultPath : undefined;
    const filters = filtersOr(options?.filters, SAVE_FILTERS);
    return singlePath(await this.transport.saveDialog(defaultPath === undefined ? { filters } : { filters, defaultPath }));
  }

  async openProject(): Promise<string | null> {
    const directory = await this.getProjectsDirectory();
    return singlePath(await this.transport.openDialog({ filters: PROJECT_FILTERS, defaultPath: directory }));
  }

  async saveProject(): Promise<string | null> {
    const directory = await this.getProjectsDirectory();
    return singlePath(
      await this.transport.saveDialog({ filters: PROJECT_FILTERS, defaultPath: `${directory}/project.ruro` }),
    );
  }

  getBackendUrl(): string {
    return BACKEND_URL;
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

  async ensureModel(modelName: string): Promise<unknown> {
    return this.transport.invoke("ensure_model", { modelName });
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

  async listModels(): Promise<ModelInfo[]> {
    return (await this.transport.invoke("list_models", {})) as ModelInfo[];
  }

  async deleteModel(path: string): Promise<null> {
    await this.transport.invoke("delete_model", { path });
    return null;
  }

  async logError(message: string, stack: string, componentStack: string): Promise<null> {
    await this.transport.invoke("log_error", { message, stack, componentStack });
    return null;
  }

  async writeAutosave(data: string): Promise<null> {
    await this.transport.invoke("write_autosave", { data });
    return null;
  }

  async readAutosave(): Promise<string | null> {
    return ((await this.transport.invoke("read_autosave", {})) as string | null) ?? null;
  }

  async deleteAutosave(): Promise<null> {
    await this.transport.invoke("delete_autosave", {});
    return null;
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
