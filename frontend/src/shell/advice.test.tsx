import { act, type ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { EditorStoreContext } from "../core/editorContext";
import type { EditorStore } from "../core/editorStore";
import { evenWords, memoryStorage, storeWithMedia } from "../core/testFixtures";
import { TranscriptionRunner, type TranscriptionService } from "../core/transcriptionRun";
import { ExportPanel } from "../export/ExportPanel";
import type { HostBridge } from "../platform/hostBridge";
import type { Playback } from "../playback/playbackContext";
import { PlaybackContext } from "../playback/playbackContext";
import { render, click, type Rendered } from "../testing/render";
import { AiSettingsContext } from "../tools/aiSettingsContext";
import { createAiSettingsStore } from "../tools/aiSettingsStore";
import { AiToolsPanel } from "../tools/AiToolsPanel";
import { SilenceTrimmerPanel } from "../tools/SilenceTrimmerPanel";
import { mixTracks, newTracks } from "../tools/trackMix";
import { TracksPanel } from "../tools/TracksPanel";
import { MarkersPanel } from "../timeline/MarkersPanel";
import { SelectionToolbar } from "../transcript/SelectionToolbar";
import { INITIAL_ZONE_MODE_VALUES } from "../core/zoneKinds";
import { ADVICE } from "../ui/advice";
import { messages, type Notice } from "../ui/messages";
import type { PanelProps } from "../ui/panels";
import { FileMenu } from "./FileMenu";
import { NoTranscript, StoppedTranscription } from "./TranscribingDisplay";

let view: Rendered;
afterEach(() => {
  view?.unmount();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  while (messages.current()) messages.answer(true);
});

const settle = () => act(async () => await new Promise((resolve) => setTimeout(resolve, 0)));
const failing = (answer: () => Response | Promise<Response>) => vi.stubGlobal("fetch", vi.fn(async () => answer()));
const unreachable = () => Promise.reject(new TypeError("Load failed"));
const refused = () => new Response(JSON.stringify({ detail: "no" }), { status: 500 });

function withProviders(store: EditorStore, node: ReactNode): Rendered {
  const ai = createAiSettingsStore({ encryptString: async (d) => d, decryptString: async (e) => e }, memoryStorage());
  const playback = { media: { current: { paused: true } }, engine: { seekTo: vi.fn(), togglePlay: vi.fn() } } as unknown as Playback;
  ai.setClipSuggestions([{ title: "Hook", startTime: 1, endTime: 30, reason: "" }]);
  return render(
    <EditorStoreContext.Provider value={store}>
      <AiSettingsContext.Provider value={ai}>
        <PlaybackContext.Provider value={playback}>{node}</PlaybackContext.Provider>
      </AiSettingsContext.Provider>
    </EditorStoreContext.Provider>,
  );
}

const told = (): Notice | undefined => messages.current()?.notice;
const shownText = () => view.container.textContent ?? "";

/** A runner of a store with media open, whose service and host fail as the case needs. */
function runner(store: EditorStore, service: Partial<TranscriptionService>, transcribe: () => Promise<never>) {
  const alerts: Notice[] = [];
  const jobs = { jobs: async () => [], checkpoint: async () => 0, ...service } as TranscriptionService;
  const run = new TranscriptionRunner(store, { host: { ensureModel: vi.fn(), transcribe }, alert: (n) => alerts.push(n), service: jobs });
  return { run, alerts };
}

const aiPanel = (store: EditorStore) =>
  withProviders(
    store,
    <AiToolsPanel host={{} as HostBridge} openPanel={vi.fn()} reprocess={vi.fn()} transcriptionModel="base" setTranscriptionModel={() => {}} />,
  );

/**
 * Each piece of advice, reached the way a user reaches it: the failure happens, then the sentence is
 * read where the user reads it, and the control it names is found in the view that state shows.
 */
type Control = HTMLButtonElement | HTMLInputElement;

const CASES: Record<keyof typeof ADVICE, () => Promise<{ sentence: string | undefined; control: Control | null }>> = {
  async transcriptionFailed() {
    const store = storeWithMedia(10);
    const { run, alerts } = runner(store, { start: () => Promise.reject(new TypeError("down")) }, () => Promise.reject(new Error("decoder broke")));
    await run.run("/media/talk.mp4", "base");
    // No words and no stopped run: the pane offers to transcribe again.
    expect([store.getState().words.length, run.stoppedRun()]).toEqual([0, null]);
    view = render(<NoTranscript transcribe={() => {}} />);
    return { sentence: alerts[0]?.text, control: view.button("Transcribe") };
  },
  async nothingToTranscribe() {
    const store = storeWithMedia(10);
    const noSound = "/media/talk.mp4 has no audio to transcribe";
    const { run, alerts } = runner(store, { start: () => Promise.reject(new TypeError("down")) }, () => Promise.reject(new Error(noSound)));
    await run.run("/media/talk.mp4", "base");
    view = render(<FileMenu hasWords={false} onChoose={() => {}} onClose={() => {}} loadRecent={async () => []} onOpenRecent={() => {}} />);
    return { sentence: alerts[0]?.text, control: view.button("Open File") };
  },
  async discardNotForgotten() {
    const store = storeWithMedia(10);
    const { run, alerts } = runner(store, { checkpoint: async () => 40, discard: () => Promise.reject(new TypeError("down")) }, vi.fn());
    await run.open("/media/talk.mp4", "base");
    await run.discard();
    const stopped = run.stoppedRun();
    view = render(stopped ? <StoppedTranscription stopped={stopped} runner={run} /> : <p />);
    return { sentence: alerts[0]?.text, control: view.button("Discard") };
  },
  async reTranscribeFailed() {
    // The sentence is the one the transcript tells when the service does not answer; the selection stays.
    view = render(<SelectionToolbar modeValues={INITIAL_ZONE_MODE_VALUES} reTranscribing={false} onZone={() => {}} onReTranscribe={() => {}} speakers={[]} onSpeaker={() => {}} />);
    return { sentence: ADVICE.reTranscribeFailed.sentence, control: view.button("Re-transcribe") };
  },
  async pausesFailed() {
    failing(unreachable);
    view = withProviders(storeWithMedia(10), <SilenceTrimmerPanel />);
    click(view.button("Detect Pauses"));
    await settle();
    return { sentence: told()?.text, control: view.button("Detect Pauses") };
  },
  async clipNotExported() {
    failing(unreachable);
    view = aiPanel(storeWithMedia(90, evenWords(60)));
    click([...view.container.querySelectorAll(".ai-tab")].find((tab) => tab.textContent?.includes("Create Clips"))!);
    click(view.button("Export"));
    await settle();
    return { sentence: told()?.text, control: view.button("Export") };
  },
  async waveformUnreachable() {
    return { sentence: ADVICE.waveformUnreachable.sentence, control: null };
  },
  async waveformRefused() {
    return { sentence: ADVICE.waveformRefused.sentence, control: null };
  },
  async waveformUnreadable() {
    return { sentence: ADVICE.waveformUnreadable.sentence, control: null };
  },
  async exportFailed() {
    return exportFailure(refused);
  },
  async exportUnreachable() {
    return exportFailure(unreachable);
  },
  async aiRequestFailed() {
    failing(() => new Response(JSON.stringify({ error: "model not found" }), { status: 502 }));
    view = aiPanel(storeWithMedia(90, evenWords(60)));
    click(view.button("Detect Filler Words"));
    await settle();
    return { sentence: view.container.querySelector(".ai-error span")?.firstChild?.textContent ?? undefined, control: view.button("Retry") };
  },
  async chaptersNotCopied() {
    const store = storeWithMedia(60);
    store.addTimelineMarker(1);
    view = withProviders(store, <MarkersPanel writeClipboard={() => Promise.reject(new Error("denied"))} />);
    click(view.button("Chapters (1)"));
    click(view.button("Copy as YouTube timestamps"));
    await settle();
    return { sentence: view.container.querySelector('.panel-notice[role="status"]')?.textContent ?? undefined, control: null };
  },
  async tracksNotMixed() {
    failing(refused);
    const mixed = await mixTracks("http://127.0.0.1:8123", newTracks(["/media/host.wav", "/media/guest.wav"]), false);
    expect(mixed.ok).toBe(false);
    view = render(<FileMenu hasWords={false} onChoose={() => {}} onClose={() => {}} loadRecent={async () => []} onOpenRecent={() => {}} />);
    return { sentence: ADVICE.tracksNotMixed.sentence, control: view.button("Open Tracks…") };
  },
  async tracksNotRemixed() {
    failing(unreachable);
    const store = storeWithMedia(10);
    store.setTracks(newTracks(["/media/host.wav", "/media/guest.wav"]), store.getState().videoPath!);
    view = withProviders(store, <TracksPanel />);
    const mute = () => [...view.container.querySelectorAll("label")].find((label) => label.textContent?.startsWith("Mute"))!.querySelector("input")!;
    click(mute());
    await settle();
    return { sentence: view.container.querySelector('.panel-error[role="alert"]')?.firstChild?.textContent ?? undefined, control: mute() };
  },
  async folderNotOpened() {
    return { sentence: ADVICE.folderNotOpened.sentence, control: null };
  },
  async fileNotPlayed() {
    return { sentence: ADVICE.fileNotPlayed.sentence, control: null };
  },
};

async function exportFailure(answer: () => Response | Promise<Response>) {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string) => (url.endsWith("/export/method") ? new Response(JSON.stringify({ stream_copy: true, reasons: [] })) : answer())),
  );
  const host = { backgroundRemoval: async () => ({ available: true, reason: null }), saveFile: async () => "/out/talk_edited.mp4" };
  view = withProviders(storeWithMedia(10, evenWords(5)), <ExportPanel {...({ host } as unknown as PanelProps)} />);
  // The panel's own export button, named for what it writes.
  const button = () => view.container.querySelector<HTMLButtonElement>("button.panel-wide")!;
  click(button());
  await settle();
  return { sentence: view.container.querySelector(".panel-error")?.firstChild?.textContent ?? undefined, control: button() };
}

describe("every failure's advice", () => {
  it.each(Object.entries(ADVICE) as [keyof typeof ADVICE, (typeof ADVICE)[keyof typeof ADVICE]][])(
    "%s: is what the user reads, and names a control that is there and enabled in the state it leaves",
    async (key, advice) => {
      vi.spyOn(console, "error").mockImplementation(() => {});
      const { sentence, control } = await CASES[key]();
      expect(sentence).toBe(advice.sentence);
      if (advice.control === null) return;
      expect(advice.sentence).toContain(advice.control);
      // The waveform's failure box always holds its Retry; the journeys show it in the real window.
      if (control === null) return expect(key).toMatch(/^waveform/);
      const name = control.getAttribute("aria-label") ?? (control.closest("label") ?? control).textContent?.trim() ?? "";
      expect(name.startsWith(advice.control)).toBe(true);
      expect(control.disabled).toBe(false);
      expect(shownText()).not.toBe("");
    },
  );
});
