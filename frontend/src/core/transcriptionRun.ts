import type { HostBridge } from "../shell/hostBridge";
import type { EditorStore } from "./editorStore";
import { errorText } from "./result";

const MODEL_SIZES: Record<string, string> = {
  tiny: "~75 MB",
  "tiny.en": "~75 MB",
  base: "~140 MB",
  "base.en": "~140 MB",
  small: "~460 MB",
  "small.en": "~460 MB",
  medium: "~1.5 GB",
  "medium.en": "~1.5 GB",
  large: "~2.9 GB",
  "large-v2": "~2.9 GB",
  "large-v3": "~2.9 GB",
  "large-v3-turbo": "~1.6 GB",
  "distil-large-v3": "~1.5 GB",
  "distil-medium.en": "~750 MB",
  "distil-small.en": "~190 MB",
};

export const DEFAULT_TRANSCRIPTION_MODEL = "base";

export function modelSizeText(model: string): string {
  return Object.hasOwn(MODEL_SIZES, model) ? MODEL_SIZES[model]! : "unknown size";
}

export function transcriptionFailureMessage(error: unknown): string {
  return `Transcription failed. Check the console for details.\n\n${errorText(error)}`;
}

export interface TranscriptionDeps {
  host: Pick<HostBridge, "ensureModel" | "transcribe">;
  alert(message: string): void;
}

/**
 * Transcribes the open media with a model. Only the latest run may touch the store: a result
 * that arrives after other media was opened (or another run began) is dropped, so it can
 * never be attached to media it was not made from.
 */
export class TranscriptionRunner {
  private latest = 0;

  constructor(
    private readonly store: EditorStore,
    private readonly deps: TranscriptionDeps,
  ) {}

  async run(path: string, model: string): Promise<void> {
    const run = ++this.latest;
    const current = () => run === this.latest && this.store.getState().videoPath === path;
    const { store } = this;
    store.setTranscribing(true, 0, "Checking model...");
    store.setTranscribing(true, 5, `Downloading ${model} model (${modelSizeText(model)})...`);
    try {
      await this.deps.host.ensureModel(model);
      if (!current()) return;
      store.setTranscribing(true, 20, "Transcribing audio...");
      const result = await this.deps.host.transcribe(path, model);
      if (!current()) return;
      if (result?.words?.length && !Array.isArray(result.segments)) {
        throw new Error("The transcription has words but no segments");
      }
      // The words and the model that made them are one step to undo.
      const closeGroup = store.beginHistoryGroup();
      store.setTranscription(result);
      store.setTranscriptionModel(model);
      closeGroup();
    } catch (error) {
      if (!current()) return;
      console.error("Transcription error:", error);
      this.deps.alert(transcriptionFailureMessage(error));
    } finally {
      if (run === this.latest) store.setTranscribing(false);
    }
  }
}
