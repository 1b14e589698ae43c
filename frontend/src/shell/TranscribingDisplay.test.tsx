import { afterEach, describe, expect, it, vi } from "vitest";
import { createEditorStore } from "../core/editorStore";
import { TranscriptionRunner } from "../core/transcriptionRun";
import { click, render, type Rendered } from "../testing/render";
import { StoppedTranscription, TranscribingDisplay } from "./TranscribingDisplay";

let view: Rendered;
afterEach(() => view?.unmount());

describe("the transcribing display", () => {
  it("shows the measured progress, the status, and Cancel stops the run", () => {
    const store = createEditorStore({ settings: { getItem: () => null, setItem: () => {} } as unknown as Storage });
    const runner = new TranscriptionRunner(store, { host: { ensureModel: vi.fn(), transcribe: vi.fn() }, alert: vi.fn() });
    const cancel = vi.spyOn(runner, "cancel");
    view = render(<TranscribingDisplay status="Transcribing audio... 42% · 0:10 elapsed · about 0:14 left" progress={42} runner={runner} />);
    const bar = view.container.querySelector<HTMLElement>('[role="progressbar"]')!;
    expect(bar.getAttribute("aria-valuenow")).toBe("42");
    expect(bar.querySelector("span")!.style.width).toBe("42%");
    expect(view.container.textContent).toContain("about 0:14 left");
    click(view.button("Cancel"));
    expect(cancel).toHaveBeenCalled();
  });

  it("shows an empty bar while nothing is measured yet", () => {
    const store = createEditorStore({ settings: { getItem: () => null, setItem: () => {} } as unknown as Storage });
    const runner = new TranscriptionRunner(store, { host: { ensureModel: vi.fn(), transcribe: vi.fn() }, alert: vi.fn() });
    view = render(<TranscribingDisplay status="" progress={0} runner={runner} />);
    expect(view.container.querySelector<HTMLElement>('[role="progressbar"] span')!.style.width).toBe("0%");
    expect(view.container.textContent).toContain("Please wait...");
  });

  it.each([
    [{ kind: "interrupted", path: "/a.wav", model: "base", progress: 39.8 } as const, "Resume transcription (39 % done)", ""],
    [{ kind: "cancelled", path: "/a.wav", model: "base", progress: 99.9, words: [{ word: "so", start: 0, end: 1, confidence: 1 }] } as const, "Resume", "so"],
  ])("offers a stopped run to resume or discard: %o", (stopped, resume, words) => {
    const store = createEditorStore({ settings: { getItem: () => null, setItem: () => {} } as unknown as Storage });
    const runner = new TranscriptionRunner(store, { host: { ensureModel: vi.fn(), transcribe: vi.fn() }, alert: vi.fn() });
    const [resumed, discarded] = [vi.spyOn(runner, "resume"), vi.spyOn(runner, "discard")];
    view = render(<StoppedTranscription stopped={stopped} runner={runner} />);
    click(view.button(resume));
    click(view.button("Discard"));
    expect([resumed.mock.calls.length, discarded.mock.calls.length]).toEqual([1, 1]);
    expect(view.container.querySelector(".transcribing-words")?.textContent ?? "").toBe(words);
  });
});
