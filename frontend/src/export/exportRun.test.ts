import { describe, expect, it, vi } from "vitest";
import { evenWords, storeWithMedia } from "../core/testFixtures";
import type { HostBridge } from "../platform/hostBridge";
import { defaultExportOptions } from "./exportRequest";
import { runVideoExport } from "./exportRun";

describe("export progress", () => {
  it("shows the service's progress while the export runs and ignores reports after it ends", async () => {
    const store = storeWithMedia(10, evenWords(5));
    const seen: number[] = [];
    store.subscribe((s) => seen.push(s.exportProgress));
    let finish: (response: Response) => void = () => {};
    const fetchMock = vi.fn(async (url: string) => {
      if (url.endsWith("/export/progress")) return new Response(JSON.stringify({ running: true, progress: 42.5 }));
      return new Promise<Response>((resolve) => (finish = resolve));
    });
    const host = { saveFile: async () => "/out/x.mp4" } as unknown as HostBridge;
    const run = runVideoExport({ store, host, fetch: fetchMock as typeof fetch, pollMs: 5 }, defaultExportOptions("/m/a.mp4"), () => {});
    await vi.waitFor(() => expect(store.getState().exportProgress).toBe(42.5));
    finish(new Response("{}", { status: 200 }));
    expect(await run).toEqual({ ok: true, file: { path: "/out/x.mp4", duration: 0, sizeBytes: 0 } });
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(store.getState()).toMatchObject({ isExporting: false, exportProgress: 100 });
    expect(seen[0]).toBe(0);
  });
});
