import type { DialogFilter } from "../platform/hostTransport";
import type { TranscriptionResult } from "./transcript";

/** The host's file access and file dialogs the project flows need. */
export interface ProjectFileHost {
  readFile(path: string): Promise<string>;
  writeFile(path: string, contents: string): Promise<unknown>;
  /** The project save dialog in the projects folder; null when cancelled. */
  saveProject(): Promise<string | null>;
  saveFile(options: { defaultPath?: string; filters?: DialogFilter[] }): Promise<string | null>;
}

/** The host's own transcription, used when the service cannot take the job. */
export interface TranscriptionHost {
  ensureModel(modelName: string): Promise<unknown>;
  transcribe(filePath: string, modelName: string): Promise<TranscriptionResult>;
}
