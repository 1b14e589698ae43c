import { beforeEach, describe, expect, it, vi } from "vitest";
import { createEditorStore, type EditorStore } from "./editorStore";
import type { TranscriptionResult } from "./transcript";
import {
  jobStatusText,
  runningJobOf,
  TranscriptionRunner,
  type JobReport,
  type ListedJob,
  type TranscriptionService,
} from "./transcriptionRun";

const result: TranscriptionResult = {
  words: [{ word: "hello", start: 0, end: 0.5, confidence: 0.9 }],
  segments: [{ id: 0, start: 0, end: 0.5, text: "hello", words: [{ word: "hello", start: 0, end: 0.5, confidence: 0.9 }] }],
  language: "en",
};

let store: EditorStore;
beforeEach(() => {
  store = createEditorStore({ settings: { getItem: () => null, setItem: () => {} } as unknown as Storage });
  store.loadVideo("/media/a.wav");
  vi.spyOn(console, "error").mockImplementation(() => {});
});

function runner(transcribe: () => Promise<TranscriptionResult>, ensure: () => Promise<unknown> = async () => "Model ready") {
  const alert = vi.fn();
  const statuses: string[] = [];
  store.subscribe((s, p) => s.transcriptionStatus !== p.transcriptionStatus && statuses.push(s.transcriptionStatus));
  return { alert, statuses, runner: new TranscriptionRunner(store, { host: { ensureModel: ensure, transcribe }, alert }) };
}

describe("the transcription run", () => {
  it("shows its steps and fills the store", async () => {
    const { runner: r, statuses } = runner(async () => result);
    await r.run("/media/a.wav", "base");
    // No download is claimed: the host's model is on the machine or fetched by the script itself.
    expect(statuses).toEqual(["Loading model", "Transcribing audio...", ""]);
    const state = store.getState();
    expect([state.words.length, state.transcriptionModel, state.isTranscribing, state.transcriptionProgress]).toEqual([1, "base", false, 100]);
  });

  it.each([
    ["ensure_model fails", async () => result, async () => Promise.reject(new Error("no disk")), "no disk"],
    ["transcribe fails", async () => Promise.reject("Python script failed: boom"), undefined, "Python script failed: boom"],
    ["words without segments", async () => ({ words: result.words, language: "en" }) as unknown as TranscriptionResult, undefined, "The transcription has words but no segments"],
  ])("%s: alert, busy state ends, previous transcript stays", async (_name, transcribe, ensure, reason) => {
    const { runner: r, alert } = runner(transcribe, ensure);
    await r.run("/media/a.wav", "small");
    expect(alert).toHaveBeenCalledWith(expect.objectContaining({ title: "Transcription failed", details: reason }));
    expect(store.getState().words).toEqual([]);
    expect(store.getState().isTranscribing).toBe(false);
  });

  it("drops a result for media that is no longer open", async () => {
    let finish: (r: TranscriptionResult) => void = () => {};
    const { runner: r, alert } = runner(() => new Promise((resolve) => (finish = resolve)));
    const pending = r.run("/media/a.wav", "base");
    await Promise.resolve();
    store.loadVideo("/media/b.wav");
    finish(result);
    await pending;
    expect(store.getState().words).toEqual([]);
    expect(alert).not.toHaveBeenCalled();
  });
});

describe("undo after a transcription", () => {
  it("takes back the words and the model in one step", async () => {
    const { runner: r } = runner(async () => result);
    await r.run("/media/a.wav", "base");
    store.undo();
    expect([store.getState().words.length, store.getState().transcriptionModel]).toEqual([0, null]);
  });
});

function report(fields: Partial<JobReport>): JobReport {
  return { stage: "transcribing", progress: 0, elapsed: 0, remaining: null, word_count: 0, words: [], result: null, error: "", ...fields };
}

/** A service whose job answers the given reports in turn, then the last one forever. */
function service(reports: JobReport[], listed: ListedJob[] = [], kept = 0) {
  let next = 0;
  const asked: number[] = [];
  const jobs = {
    start: vi.fn(async (_path: string, _model: string) => 7),
    report: vi.fn(async (_id: number, after: number) => {
      asked.push(after);
      return reports[Math.min(next++, reports.length - 1)]!;
    }),
    cancel: vi.fn(async (_id: number) => {}),
    jobs: vi.fn(async () => listed),
    checkpoint: vi.fn(async (_path: string, _model: string) => kept),
    discard: vi.fn(async (_path: string, _model: string) => {}),
  } satisfies TranscriptionService;
  return { jobs, asked };
}

function jobRunner(jobs: TranscriptionService, onWait: () => void = () => {}) {
  const alert = vi.fn();
  const host = { ensureModel: vi.fn(async () => "Model ready"), transcribe: vi.fn(async () => result) };
  const progress: Array<[number, string]> = [];
  store.subscribe(
    (s, p) =>
      s.isTranscribing &&
      (s.transcriptionStatus !== p.transcriptionStatus || s.transcriptionProgress !== p.transcriptionProgress) &&
      progress.push([s.transcriptionProgress, s.transcriptionStatus]),
  );
  const r = new TranscriptionRunner(store, { host, alert, service: jobs, wait: async () => onWait() });
  return { r, alert, host, progress };
}

describe("a transcription run as a service job", () => {
  const word = (text: string) => ({ word: text, start: 0, end: 0.5, confidence: 0.9 });

  it("shows real progress and the words as they come, then fills the store", async () => {
    const { jobs, asked } = service([
      report({ stage: "loading" }),
      report({ progress: 40, elapsed: 4, remaining: 6, words: [word("hello")] }),
      report({ progress: 80, elapsed: 8, remaining: 2, words: [word("there")] }),
      report({ stage: "done", progress: 100, result }),
    ]);
    const seen: string[][] = [];
    const { r, progress, host } = jobRunner(jobs, () => seen.push(r.words().map((w) => w.word)));
    await r.run("/media/a.wav", "base");
    expect(progress).toEqual([
      [0, "Loading model"],
      [40, "Transcribing audio... 40% · 0:04 elapsed · about 0:06 left"],
      [80, "Transcribing audio... 80% · 0:08 elapsed · about 0:02 left"],
    ]);
    expect(seen).toEqual([[], ["hello"], ["hello", "there"]]);
    expect(asked).toEqual([0, 0, 1, 2]);
    expect(store.getState().words).toEqual(result.words);
    expect(host.transcribe).not.toHaveBeenCalled();
    expect(r.words()).toEqual([]);
  });

  it("cancel stops the job, leaves the document as it was and keeps the run to resume, which finishes it", async () => {
    const { jobs } = service([report({ progress: 39.6, words: [word("hello")] }), report({ stage: "done", progress: 100, result })]);
    let cancelled: Promise<void> | undefined;
    const { r, alert } = jobRunner(jobs, () => {
      cancelled ??= r.cancel();
    });
    await r.run("/media/a.wav", "base");
    await cancelled;
    expect(jobs.cancel).toHaveBeenCalledWith(7);
    expect(store.getState()).toMatchObject({ words: [], isTranscribing: false, transcriptionModel: null });
    expect(r.stoppedRun()).toEqual({ kind: "cancelled", path: "/media/a.wav", model: "base", progress: 39.6, words: [word("hello")] });
    expect(alert).not.toHaveBeenCalled();

    await r.resume();
    expect(jobs.start).toHaveBeenCalledTimes(2);
    expect(store.getState().words).toEqual(result.words);
    expect(r.stoppedRun()).toBeNull();
  });

  it("discard forgets the stopped run in the service too; when the service fails, the run stays to discard again", async () => {
    const { jobs } = service([report({ progress: 20 })]);
    let cancelled: Promise<void> | undefined;
    const { r, alert } = jobRunner(jobs, () => {
      cancelled ??= r.cancel();
    });
    await r.run("/media/a.wav", "base");
    await cancelled;
    jobs.discard.mockRejectedValueOnce(new Error("Service unreachable"));
    await r.discard();
    expect(alert).toHaveBeenCalledWith(expect.objectContaining({ title: "Partial transcription kept", details: "Service unreachable" }));
    expect(r.stoppedRun()?.kind).toBe("cancelled");
    await r.discard();
    expect(jobs.discard).toHaveBeenLastCalledWith("/media/a.wav", "base");
    expect(r.stoppedRun()).toBeNull();
    expect(store.getState().words).toEqual([]);
  });

  it("opening a file with an interrupted run while another transcribes ends that one and offers this one", async () => {
    const { jobs } = service([report({ progress: 20 })], [], 40);
    let opened: Promise<void> | undefined;
    const { r } = jobRunner(jobs, () => {
      if (opened) return;
      store.loadVideo("/media/b.wav");
      opened = r.open("/media/b.wav", "base");
    });
    await r.run("/media/a.wav", "base");
    await opened;
    expect(jobs.cancel).toHaveBeenCalledWith(7);
    expect(store.getState().isTranscribing).toBe(false);
    expect(r.stoppedRun()).toMatchObject({ kind: "interrupted", path: "/media/b.wav" });
  });

  it("a stopped run belongs to its media: other media open shows none", async () => {
    const { jobs } = service([report({ progress: 20 })], [], 40);
    const { r } = jobRunner(jobs);
    await r.open("/media/a.wav", "base");
    expect(r.stoppedRun()?.kind).toBe("interrupted");
    store.loadVideo("/media/b.wav");
    expect(r.stoppedRun()).toBeNull();
  });

  it("a failed job is alerted with its reason", async () => {
    const { jobs } = service([report({ stage: "failed", error: "No such media file" })]);
    const { r, alert } = jobRunner(jobs);
    await r.run("/media/a.wav", "base");
    expect(alert).toHaveBeenCalledWith(expect.objectContaining({ title: "Transcription failed", details: "No such media file" }));
  });

  it("falls back to the host when the service cannot be reached", async () => {
    const { jobs } = service([]);
    jobs.start.mockRejectedValue(new TypeError("Load failed"));
    const { r, host } = jobRunner(jobs);
    await r.run("/media/a.wav", "base");
    expect(host.transcribe).toHaveBeenCalledWith("/media/a.wav", "base");
    expect(store.getState().words).toEqual(result.words);
  });

  it.each([
    [report({ stage: "loading" }), "Loading model"],
    [report({ stage: "downloading", progress: 42.5 }), "Downloading the small model... 42%"],
    [report({ stage: "converting", progress: 50 }), "Converting the small model for this machine... 50%"],
    [report({ progress: 12.7, elapsed: 75, remaining: null }), "Transcribing audio... 12% · 1:15 elapsed · estimating time left"],
  ])("status of %o", (job, text) => {
    expect(jobStatusText(job, "small")).toBe(text);
  });
});

describe("numbers in a new transcript", () => {
  it("are written in the chosen style", async () => {
    const ten = { word: "10", start: 0, end: 0.5, confidence: 0.9 };
    const host = { ensureModel: async () => "Model ready", transcribe: async () => ({ words: [ten], segments: [{ id: 0, start: 0, end: 0.5, text: "10", words: [ten] }], language: "en" }) };
    await new TranscriptionRunner(store, { host, alert: vi.fn(), numberStyle: () => "words" }).run("/media/a.wav", "base");
    expect(store.getState().words.map((w) => w.word)).toEqual(["ten"]);
  });
});

const listed = (fields: Partial<ListedJob>): ListedJob => ({ id: 3, file_path: "/media/a.wav", model: "base", stage: "transcribing", progress: 15, ...fields });

describe("opening media and coming back after a reload", () => {
  const done = report({ stage: "done", progress: 100, result });

  it.each([
    ["the running job of the file with the model", [listed({ id: 1, model: "small" }), listed({ id: 2 })], 2],
    ["the file's job with another model when none runs with this one", [listed({ id: 1, model: "small" })], 1],
    ["no finished job", [listed({ id: 1, stage: "done" }), listed({ id: 2, file_path: "/media/b.wav" })], null],
  ])("finds %s", (_case, jobs, id) => {
    expect(runningJobOf(jobs, "/media/a.wav", "base")?.id ?? null).toBe(id);
  });

  it("opening a file that has a running job follows that job, starting none", async () => {
    const { jobs } = service([done], [listed({ id: 3 })]);
    const { r } = jobRunner(jobs);
    await r.open("/media/a.wav", "base");
    await vi.waitFor(() => expect(store.getState().words).toEqual(result.words));
    expect(jobs.report).toHaveBeenCalledWith(3, 0);
    expect(jobs.start).not.toHaveBeenCalled();
  });

  it.each([
    ["nothing kept", 0, true],
    ["a finished run kept", 100, true],
    ["an interrupted run kept", 39.7, false],
  ])("opening a file with %s starts a run: %s", async (_case, kept, starts) => {
    const { jobs } = service([done], [], kept);
    const { r } = jobRunner(jobs);
    await r.open("/media/a.wav", "base");
    expect(jobs.start).toHaveBeenCalledTimes(starts ? 1 : 0);
    if (starts) return;
    // The interrupted run is offered, not started, until the user resumes it.
    expect(r.stoppedRun()).toEqual({ kind: "interrupted", path: "/media/a.wav", model: "base", progress: 39.7 });
    expect(store.getState().isTranscribing).toBe(false);
    await r.resume();
    expect(jobs.start).toHaveBeenCalledWith("/media/a.wav", "base");
    expect(store.getState().words).toEqual(result.words);
  });

  it("a reloaded page with no media open opens the media of the running job and follows it", async () => {
    store.reset();
    const { jobs } = service([report({ progress: 50 }), done], [listed({ id: 4, file_path: "/media/c.wav", model: "small" })]);
    const { r } = jobRunner(jobs);
    expect(await r.rejoin(null, "base")).toBe("/media/c.wav");
    expect(store.getState()).toMatchObject({ videoPath: "/media/c.wav", isTranscribing: true });
    await vi.waitFor(() => expect(store.getState().transcriptionModel).toBe("small"));
    expect(store.getState().words).toEqual(result.words);
    expect(jobs.start).not.toHaveBeenCalled();
  });

  it("a reloaded page with media open and no job for it starts nothing", async () => {
    const { jobs } = service([done], [listed({ file_path: "/media/b.wav" })]);
    const { r } = jobRunner(jobs);
    expect(await r.rejoin("/media/a.wav", "base")).toBeNull();
    expect([jobs.start.mock.calls.length, store.getState().isTranscribing, store.getState().videoPath]).toEqual([0, false, "/media/a.wav"]);
  });

  it("opening the same file again while it is transcribing follows the same job without cancelling it", async () => {
    const { jobs } = service([report({ progress: 30 })], [listed({ id: 7 })]);
    let waits = 0;
    let reopened: Promise<void> | undefined;
    let cancelsWhileFollowed = -1;
    const { r } = jobRunner(jobs, () => {
      if (++waits === 1) reopened = r.open("/media/a.wav", "base");
      if (waits === 6) {
        cancelsWhileFollowed = jobs.cancel.mock.calls.length;
        void r.cancel();
      }
    });
    await r.run("/media/a.wav", "base");
    await reopened;
    await vi.waitFor(() => expect(waits).toBe(6));
    expect(cancelsWhileFollowed).toBe(0);
    expect(jobs.start).toHaveBeenCalledTimes(1);
  });
});
