import type { EditorStore } from "./editorStore";
import type { TranscriptionHost } from "./hostPorts";
import { DEFAULT_NUMBER_STYLE, styledTranscript, type NumberStyle } from "./numberStyle";
import { errorText } from "./result";
import type { TranscriptionResult, Word } from "./transcript";
import { failureNotice, type Notice } from "../ui/messages";
import type { ServiceModels } from "../platform/serviceClient";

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
/** How often a running job is asked how far it is. */
export const POLL_MS = 500;

export function modelSizeText(model: string): string {
  return Object.hasOwn(MODEL_SIZES, model) ? MODEL_SIZES[model]! : "unknown size";
}

export function transcriptionFailureNotice(error: unknown): Notice {
  return failureNotice(
    "Transcription failed",
    "Quillcut could not transcribe this file. Check that it plays, then run Reprocess Transcript in AI Tools to try again.",
    errorText(error),
  );
}

/** What the service says of a running transcription job. */
export type JobReport = ServiceModels["JobReport"];

/** Whole transcriptions run by the processing service, which report progress and can be cancelled. */
export interface TranscriptionService {
  start(path: string, model: string): Promise<number>;
  report(id: number, after: number): Promise<JobReport>;
  cancel(id: number): Promise<void>;
}

function clock(seconds: number): string {
  const whole = Math.max(0, Math.round(seconds));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

/** The status line of a job: what it really does, and while transcribing how far, how long and how long still. */
export function jobStatusText(report: JobReport, model: string): string {
  if (report.stage === "loading") return "Loading model";
  if (report.stage === "downloading") return `Downloading ${model} model (${modelSizeText(model)})...`;
  const left = report.remaining === null ? "estimating time left" : `about ${clock(report.remaining)} left`;
  return `Transcribing audio... ${Math.floor(report.progress)}% · ${clock(report.elapsed)} elapsed · ${left}`;
}

export interface TranscriptionDeps {
  host: TranscriptionHost;
  /** Shows a failure in the application's own dialog. */
  alert(notice: Notice): void;
  /** The service's jobs; without it, or when the service cannot be reached, the host transcribes. */
  service?: TranscriptionService;
  wait?(ms: number): Promise<void>;
  /** The number style the user chose, read when a transcription ends. */
  numberStyle?(): NumberStyle;
}

class Cancelled extends Error {}

/**
 * Transcribes the open media with a model. Only the latest run may touch the store: a result
 * that arrives after other media was opened (or another run began, or the run was cancelled)
 * is dropped, so it can never be attached to media it was not made from.
 */
export class TranscriptionRunner {
  private latest = 0;
  private job: { run: number; id: number } | null = null;
  private recognised: readonly Word[] = [];
  private listeners = new Set<() => void>();

  constructor(
    private readonly store: EditorStore,
    private readonly deps: TranscriptionDeps,
  ) {}

  /** The words the running transcription has recognised so far; they enter the document only when it ends. */
  readonly words = (): readonly Word[] => this.recognised;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private setWords(words: readonly Word[]): void {
    this.recognised = words;
    this.listeners.forEach((listener) => listener());
  }

  async run(path: string, model: string): Promise<void> {
    const run = ++this.latest;
    const current = () => run === this.latest && this.store.getState().videoPath === path;
    const { store } = this;
    this.setWords([]);
    store.setTranscribing(true, 0, "Loading model");
    try {
      const result = await this.transcribe(run, path, model, current);
      if (!current()) return;
      if (result?.words?.length && !Array.isArray(result.segments)) {
        throw new Error("The transcription has words but no segments");
      }
      // The words and the model that made them are one step to undo.
      const closeGroup = store.beginHistoryGroup();
      store.setTranscription(styledTranscript(result, this.deps.numberStyle?.() ?? DEFAULT_NUMBER_STYLE));
      store.setTranscriptionModel(model);
      closeGroup();
    } catch (error) {
      if (!current() || error instanceof Cancelled) return;
      console.error("Transcription error:", error);
      this.deps.alert(transcriptionFailureNotice(error));
    } finally {
      if (run === this.latest) {
        store.setTranscribing(false);
        this.setWords([]);
      }
    }
  }

  /** Stops the running transcription; the document stays as it was before it started. */
  async cancel(): Promise<void> {
    const job = this.job;
    this.latest++;
    this.job = null;
    this.store.setTranscribing(false);
    this.setWords([]);
    if (job && this.deps.service) await this.deps.service.cancel(job.id).catch(() => undefined);
  }

  private async transcribe(run: number, path: string, model: string, current: () => boolean): Promise<TranscriptionResult> {
    const { service } = this.deps;
    let id: number | null = null;
    if (service) {
      // A service that cannot be reached is no failure: the host transcribes instead.
      id = await service.start(path, model).catch((error: unknown) => {
        if (error instanceof TypeError) return null;
        throw error;
      });
    }
    if (id === null) {
      await this.deps.host.ensureModel(model);
      if (!current()) throw new Cancelled();
      this.store.setTranscribing(true, 0, "Transcribing audio...");
      return this.deps.host.transcribe(path, model);
    }
    this.job = { run, id };
    return this.follow(id, model, current);
  }

  private async follow(id: number, model: string, current: () => boolean): Promise<TranscriptionResult> {
    const wait = this.deps.wait ?? ((ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms)));
    let words: Word[] = [];
    for (;;) {
      const report = await this.deps.service!.report(id, words.length);
      if (!current()) {
        // Nobody waits for this job any more: it would only hold the processor.
        await this.deps.service!.cancel(id).catch(() => undefined);
        throw new Cancelled();
      }
      if (report.stage === "done" && report.result) return report.result;
      if (report.stage === "failed") throw new Error(report.error);
      if (report.stage === "cancelled") throw new Cancelled();
      if (report.words.length) {
        words = [...words, ...report.words];
        this.setWords(words);
      }
      this.store.setTranscribing(true, report.progress, jobStatusText(report, model));
      await wait(POLL_MS);
    }
  }
}
