import type { Reporter, Vitest } from "vitest/node";

/** One display frame at 60 Hz: what an operation may take while the user works. */
const FRAME_BUDGET_MS = 16;

interface BenchTask {
  name: string;
  tasks?: BenchTask[];
  meta?: { benchmark?: boolean };
  result?: { benchmark?: { mean: number } };
}

const ms = (value: number) => `${value.toFixed(3)} ms`.padStart(12);

/**
 * After the benchmark tables, prints each group's figures side by side: every run's mean
 * time as a share of one frame, and each later run's mean as a multiple of the first
 * run's (the smaller transcript shows how cost grows, the scan what the sweep saves).
 */
export default class FrameBudgetReporter implements Reporter {
  private vitest?: Vitest;

  onInit(vitest: Vitest): void {
    this.vitest = vitest;
  }

  onTestRunEnd(): void {
    const lines = ["", `Editor core: mean per run, and against a ${FRAME_BUDGET_MS} ms frame`];
    for (const file of this.vitest?.state.getFiles() ?? []) this.collect(file as BenchTask, lines);
    console.log(lines.join("\n"));
  }

  private collect(task: BenchTask, lines: string[]): void {
    const benches = (task.tasks ?? []).filter((t) => t.meta?.benchmark && t.result?.benchmark);
    if (benches.length > 0) {
      const subject = benches[0].result!.benchmark!.mean;
      lines.push(`  ${task.name}`);
      for (const bench of benches) {
        const mean = bench.result!.benchmark!.mean;
        const frame = `${(mean / FRAME_BUDGET_MS).toFixed(3)} of a frame`;
        const ratio = bench === benches[0] ? "" : `   ${(mean / subject).toFixed(3)} x the first run`;
        lines.push(`    ${bench.name.padEnd(44)}${ms(mean)}   ${frame}${ratio}`);
      }
    }
    for (const child of task.tasks ?? []) if (child.tasks) this.collect(child, lines);
  }
}
