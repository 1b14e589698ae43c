import type { EditorStore } from "./editorStore";
import type { TranscriptionHost } from "./hostPorts";
import { DEFAULT_NUMBER_STYLE, styledTranscript, type NumberStyle } from "./numberStyle";
import { errorText } from "./result";
import type { TranscriptionResult, Word } from "./transcript";
import { failureNotice, type Notice } from "../ui/messages";
import { modelLabel } from "./modelCatalogue";
import type { ServiceModels } from "../platform/serviceClient";

/** How often a running job is asked how far it is. */
export const POLL_MS = 500;

export function transcriptionFailureNotice(error: unknown): Notice {
  return failureNotice(
    "Transcription failed",
    "Quillcut could not transcribe this file. Check that it plays, then run Reprocess Transcript in AI Tools to try again.",
    errorText(error),
  );
}

/** What the service says of a running transcription job. */
export type JobReport = ServiceModels["JobReport"];
/** A job as the service lists it. */
export type ListedJob = ServiceModels["ListedJob"];

/**
 * Whole transcriptions run by the processing service, which report progress and can be
 * cancelled. The service runs one job per file and model: starting one that runs answers it.
 */
export interface TranscriptionService {
  start(path: string, model: string): Promise<number>;
  report(id: number, after: number): Promise<JobReport>;
  cancel(id: number): Promise<void>;
  jobs(): Promise<ListedJob[]>;
  /** Percent of the file that stopped runs with the model finished and kept. */
  checkpoint(path: string, model: string): Promise<number>;
  /** Stops the file's job with the model and forgets what its runs finished. */
  discard(path: string, model: string): Promise<void>;
}

/**
 * A transcription of the open media that stopped before it ended and can be resumed from its
 * last finished piece, or discarded: cancelled here (with the words it had recognised), or
 * interrupted by a crash, a quit or a power loss (found in the service's checkpoints).
 */
export type StoppedRun =
  | { kind: "cancelled"; path: string; model: string; progress: number; words: readonly Word[] }
  | { kind: "interrupted"; path: string; model: string; progress: number };

const FINISHED_STAGES: readonly JobReport["stage"][] = ["done", "failed", "cancelled"];

/** The file's running job, with the model if one runs with it. */
export function runningJobOf(jobs: readonly ListedJob[], path: string, model: string): ListedJob | null {
  const running = jobs.filter((job) => job.file_path === path && !FINISHED_STAGES.includes(job.stage));
  return running.find((job) => job.model === model) ?? running[0] ?? null;
}

/** The percentage shown of a stopped run: whole percents, never 100 for work that is not finished. */
export function donePercent(progress: number): number {
  return Math.min(99, Math.floor(progress));
}

export function discardFailureNotice(error: unknown): Notice {
  return failureNotice(
    "Partial transcription kept",
    "The processing service did not forget the finished part of this transcription. Try Discard again once the service answers.",
    errorText(error),
  );
}

function clock(seconds: number): string {
  const whole = Math.max(0, Math.round(seconds));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

/** The status line of a job: what it really does, and while transcribing how far, how long and how long still. */
export function jobStatusText(report: JobReport, model: string): string {
  if (report.stage === "loading") return "Loading model";
  const percent = Math.floor(report.progress);
  if (report.stage === "downloading") return `Downloading the ${modelLabel(model)} model... ${percent}%`;
  if (report.stage === "converting") return `Converting the ${modelLabel(model)} model for this machine... ${percent}%`;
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

const wantedKey = (path: string, model: string) => JSON.stringify([path, model]);

/** The run that is under way: its media, model, how far it got, and its service job if it has one. */
interface ActiveRun {
  path: string;
  model: string;
  progress: number;
  job: number | null;
}

/**
 * Transcribes the open media with a model. Only the latest run may touch the store: a result
 * that arrives after other media was opened (or another run began, or the run was cancelled)
 * is dropped, so it can never be attached to media it was not made from.
 *
 * A run that stops before it ends is kept as a stopped run to resume or discard. Opening media
 * follows the file's running job if the service has one; else, when an earlier run of the file
 * with the model was interrupted, it offers that run and starts nothing until the user chooses;
 * else it starts a run.
 */
export class TranscriptionRunner {
  private latest = 0;
  /** The file and model the latest run or rejoin is after; a job it would follow again is not cancelled under it. */
  private wanted: string | null = null;
  private active: ActiveRun | null = null;
  private recognised: readonly Word[] = [];
  private stopped: StoppedRun | null = null;
  private listeners = new Set<() => void>();

  constructor(
    private readonly store: EditorStore,
    private readonly deps: TranscriptionDeps,
  ) {}

  /** The words the running transcription has recognised so far; they enter the document only when it ends. */
  readonly words = (): readonly Word[] => this.recognised;

  /** The run of the open media that stopped before it ended, if any. */
  readonly stoppedRun = (): StoppedRun | null => {
    const { stopped } = this;
    return stopped && stopped.path === this.store.getState().videoPath ? stopped : null;
  };

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private changed(words: readonly Word[], stopped: StoppedRun | null): void {
    this.recognised = words;
    this.stopped = stopped;
    this.listeners.forEach((listener) => listener());
  }

  /** Transcribes the media, continuing from what earlier runs of it with the model finished. */
  run(path: string, model: string): Promise<void> {
    return this.follow(path, model, (service) => service.start(path, model));
  }

  /** Opening media: follows its running job, or offers its interrupted run, or starts a run. */
  async open(path: string, model: string): Promise<void> {
    if ((await this.rejoinFile(path, model)) === "nothing") await this.run(path, model);
  }

  /**
   * A page that starts again (after a reload of the interface) comes back to the transcription
   * the service is still running: of the open media, or with none open, of any file, which it
   * then opens. Answers the media it came back to.
   */
  async rejoin(path: string | null, model: string): Promise<string | null> {
    if (path) return (await this.rejoinFile(path, model)) === "nothing" ? null : path;
    const jobs = await this.listedJobs();
    const job = jobs.find((listed) => !FINISHED_STAGES.includes(listed.stage));
    if (!job || this.store.getState().videoPath) return null;
    this.store.loadVideo(job.file_path);
    void this.follow(job.file_path, job.model, async () => job.id);
    return job.file_path;
  }

  private async listedJobs(): Promise<ListedJob[]> {
    return (await this.deps.service?.jobs().catch(() => null)) ?? [];
  }

  /** Follows the file's running job, or offers its interrupted run; "nothing" when there is neither. */
  private async rejoinFile(path: string, model: string): Promise<"following" | "offered" | "nothing"> {
    const { service } = this.deps;
    if (!service) return "nothing";
    const claim = ++this.latest;
    const current = () => claim === this.latest && this.store.getState().videoPath === path;
    this.wanted = wantedKey(path, model);
    this.changed([], null);
    const job = runningJobOf(await this.listedJobs(), path, model);
    if (!current()) return "offered";
    if (job) {
      void this.follow(path, job.model, async () => job.id);
      return "following";
    }
    const progress = await service.checkpoint(path, model).catch(() => 0);
    if (!current()) return "offered";
    if (progress <= 0 || progress >= 100) return "nothing";
    // A run of other media this one replaced may have left the busy state on.
    this.active = null;
    if (this.store.getState().isTranscribing) this.store.setTranscribing(false);
    this.changed([], { kind: "interrupted", path, model, progress });
    return "offered";
  }

  /** Resumes the stopped run from its last finished piece. */
  resume(): Promise<void> {
    const stopped = this.stoppedRun();
    return stopped ? this.run(stopped.path, stopped.model) : Promise.resolve();
  }

  /** Drops the stopped run's work, so that the next run of the file starts from the beginning. */
  async discard(): Promise<void> {
    const stopped = this.stoppedRun();
    if (!stopped) return;
    this.changed([], null);
    try {
      await this.deps.service?.discard(stopped.path, stopped.model);
    } catch (error) {
      this.changed([], stopped);
      this.deps.alert(discardFailureNotice(error));
    }
  }

  private async follow(path: string, model: string, begin: (service: TranscriptionService) => Promise<number>): Promise<void> {
    const run = ++this.latest;
    const current = () => run === this.latest && this.store.getState().videoPath === path;
    const { store } = this;
    this.wanted = wantedKey(path, model);
    this.active = { path, model, progress: 0, job: null };
    this.changed([], null);
    store.setTranscribing(true, 0, "Loading model");
    try {
      const result = await this.transcribe(begin, current);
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
        this.active = null;
        store.setTranscribing(false);
        this.changed([], null);
      }
    }
  }

  /**
   * Stops the running transcription. The document stays as it was before it started; the run
   * becomes a stopped run with the words it had recognised, to resume or discard.
   */
  async cancel(): Promise<void> {
    const { active } = this;
    this.latest++;
    this.wanted = null;
    this.active = null;
    this.store.setTranscribing(false);
    this.changed([], active && { kind: "cancelled", path: active.path, model: active.model, progress: active.progress, words: this.recognised });
    if (active?.job !== null && active?.job !== undefined && this.deps.service) {
      await this.deps.service.cancel(active.job).catch(() => undefined);
    }
  }

  private async transcribe(begin: (service: TranscriptionService) => Promise<number>, current: () => boolean): Promise<TranscriptionResult> {
    const { service } = this.deps;
    const active = this.active!;
    let id: number | null = null;
    if (service) {
      // A service that cannot be reached is no failure: the host transcribes instead.
      id = await begin(service).catch((error: unknown) => {
        if (error instanceof TypeError) return null;
        throw error;
      });
    }
    if (!current()) throw new Cancelled();
    if (id === null) {
      await this.deps.host.ensureModel(active.model);
      if (!current()) throw new Cancelled();
      this.store.setTranscribing(true, 0, "Transcribing audio...");
      return this.deps.host.transcribe(active.path, active.model);
    }
    active.job = id;
    return this.poll(id, active, current);
  }

  private async poll(id: number, active: ActiveRun, current: () => boolean): Promise<TranscriptionResult> {
    const wait = this.deps.wait ?? ((ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms)));
    let words: Word[] = [];
    for (;;) {
      const report = await this.deps.service!.report(id, words.length);
      if (!current()) {
        // Unless the newer run follows this job again, nobody waits for it: it would only hold the processor.
        if (this.wanted !== wantedKey(active.path, active.model)) await this.deps.service!.cancel(id).catch(() => undefined);
        throw new Cancelled();
      }
      if (report.stage === "done" && report.result) return report.result;
      if (report.stage === "failed") throw new Error(report.error);
      if (report.stage === "cancelled") throw new Cancelled();
      if (report.words.length) {
        words = [...words, ...report.words];
        this.changed(words, null);
      }
      active.progress = report.progress;
      this.store.setTranscribing(true, report.progress, jobStatusText(report, active.model));
      await wait(POLL_MS);
    }
  }
}
