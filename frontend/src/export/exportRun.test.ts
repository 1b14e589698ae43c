import { describe, expect, it, vi } from "vitest";
import { evenWords, storeWithMedia } from "../core/testFixtures";
import type { HostBridge } from "../platform/hostBridge";
import { waitUntil } from "../testing/waiting";
import { defaultExportOptions } from "./exportRequest";
import { runVideoExport } from "./exportRun";

// A macrotask runs only once every promise settled before it has run its callbacks.
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("export progress", () => {
  it("shows the service's progress while the export runs and drops a report answered after it ends", async () => {
    const store = storeWithMedia(10, evenWords(5));
    const seen: number[] = [];
    store.subscribe((s) => seen.push(s.exportProgress));
    // Each progress poll waits for the test to answer it, in the order they were asked.
    const polls: ((progress: number) => void)[] = [];
    let finish: (response: Response) => void = () => {};
    const fetchMock = vi.fn((url: string) => {
      if (url.endsWith("/export/progress")) {
        return new Promise((resolve) => polls.push((progress) => resolve({ ok: true, json: async () => ({ running: true, progress }) })));
      }
      return new Promise<Response>((resolve) => (finish = resolve));
    });
    const host = { saveFile: async () => "/out/x.mp4" } as unknown as HostBridge;
    const run = runVideoExport({ store, host, fetch: fetchMock as unknown as typeof fetch, pollMs: 5 }, defaultExportOptions("/m/a.mp4"), () => {});
    await waitUntil(() => expect(polls.length).toBeGreaterThanOrEqual(2));
    polls[0](42.5);
    await waitUntil(() => expect(store.getState().exportProgress).toBe(42.5));

    finish(new Response("{}", { status: 200 }));
    expect(await run).toEqual({ ok: true, file: { path: "/out/x.mp4", duration: 0, sizeBytes: 0 } });
    // The second poll was asked while the export ran; its answer comes only now.
    polls[1](50);
    await flush();
    expect(store.getState()).toMatchObject({ isExporting: false, exportProgress: 100 });
    expect(seen[0]).toBe(0);
  });

  it("tells the export's place in line while it waits for another, at 0 %, then its progress", async () => {
    const store = storeWithMedia(10, evenWords(5));
    const reports = [
      { running: true, progress: 0, place_in_line: 2 },
      { running: true, progress: 0, place_in_line: 1 },
      { running: true, progress: 30, place_in_line: null },
    ];
    const seen: [number, number | null][] = [];
    store.subscribe((s) => seen.push([s.exportProgress, s.exportPlaceInLine]));
    let finish: (response: Response) => void = () => {};
    let polls = 0;
    const fetchMock = vi.fn((url: string) => {
      if (!url.endsWith("/export/progress")) return new Promise<Response>((resolve) => (finish = resolve));
      const report = reports[Math.min(polls++, reports.length - 1)];
      return Promise.resolve({ ok: true, json: async () => report });
    });
    const host = { saveFile: async () => "/out/x.mp4" } as unknown as HostBridge;
    const run = runVideoExport({ store, host, fetch: fetchMock as unknown as typeof fetch, pollMs: 5 }, defaultExportOptions("/m/a.mp4"), () => {});
    await waitUntil(() => expect(store.getState().exportProgress).toBe(30));
    finish(new Response("{}", { status: 200 }));
    await run;
    const distinct = seen.filter(([p, place], i) => i === 0 || p !== seen[i - 1][0] || place !== seen[i - 1][1]);
    expect(distinct).toEqual([[0, null], [0, 2], [0, 1], [30, null], [100, null]]);
  });
});
