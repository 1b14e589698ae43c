import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import {
  hasAutosaveContent,
  readRecovery,
  recoverAutosave,
  recoveredProjectPath,
  recoveryApplies,
  recoveryMessage,
  startAutosave,
  type Autosaver,
  type Recovery,
} from "../core/autosave";
import { hasUnsavedChanges, liveSnapshotReader } from "../core/documentSnapshot";
import type { EditorStore } from "../core/editorStore";
import { checkMedia, NOT_MEDIA_MESSAGE } from "../core/mediaCheck";
import { isProjectPath, parseProjectText, projectName } from "../core/projectFile";
import { droppedZonesMessage, loadProjectFile, quickSave, saveProject, saveProjectAs, type SaveOutcome } from "../core/projectFlows";
import { reopenRememberedMedia, rememberMediaPath } from "../core/rememberedMedia";
import { errorText } from "../core/result";
import type { TranscriptionRunner } from "../core/transcriptionRun";
import type { HostBridge } from "../platform/hostBridge";
import { channelTracks, mixTracks, newTracks, withTracksMixed } from "../tools/trackMix";
import { ADVICE } from "../ui/advice";
import { failureNotice, type Notice } from "../ui/messages";
import { windowTitle } from "./windowTitle";

export interface FlowDeps {
  store: EditorStore;
  host: HostBridge;
  runner: TranscriptionRunner;
  /** Shows a message in the application's own dialog. */
  tell(notice: Notice): Promise<void>;
  session: Pick<Storage, "getItem" | "setItem" | "removeItem">;
  /** A file the desktop asked to open at start, opened in place of the remembered media. */
  launchFile?: string | null;
}

export type FlowDialog =
  | { kind: "unsaved" }
  | { kind: "recovery"; message: string }
  | { kind: "reprocess"; model: string };

/** The event the page's close request is announced with; a view that may hold unsaved work cancels it. */
export const CLOSE_REQUEST_EVENT = "quillcut:close-request";

/**
 * The document-level flows of the main view: open, load, save, new, reprocess, closing the
 * window, the unsaved-changes guard, the window title, autosave, recovery and the remembered
 * media path.
 */
export function useDocumentFlows({ store, host, runner, tell, session, launchFile = null }: FlowDeps, model: string) {
  const [name, setProjectName] = useState<string | null>(null);
  const savedSnapshot = useRef<string | null>(null);
  const pending = useRef<(() => void) | null>(null);
  const recovery = useRef<Recovery | null>(null);
  const [dialogs, setDialogs] = useState<FlowDialog[]>([]);
  const live = useMemo(() => liveSnapshotReader(), []);
  // Media opened and never saved is no change worth saving until something is made of it.
  const unsavedNow = useCallback(() => {
    const state = store.getState();
    return hasUnsavedChanges(live(state), savedSnapshot.current) && (savedSnapshot.current !== null || hasAutosaveContent(state));
  }, [live, store]);
  const autosave = useRef<Autosaver | null>(null);
  const [unsaved, setUnsaved] = useState(unsavedNow);
  const [mediaOpen, setMediaOpen] = useState(() => Boolean(store.getState().videoPath));
  const [projectPath, setProjectPath] = useState(() => store.getState().projectFilePath);

  const open = (dialog: FlowDialog) => setDialogs((current) => [...current.filter((d) => d.kind !== dialog.kind), dialog]);
  const close = (kind: FlowDialog["kind"]) => setDialogs((current) => current.filter((d) => d.kind !== kind));
  const setSaved = (snapshot: string | null) => {
    savedSnapshot.current = snapshot;
    setUnsaved(unsavedNow());
  };

  const guard = (action: () => void) => {
    if (!unsavedNow()) return action();
    pending.current = action;
    open({ kind: "unsaved" });
  };

  const settle = (outcome: SaveOutcome | { status: "skipped" }, announce: boolean): boolean => {
    if (outcome.status === "saved") {
      setSaved(outcome.savedSnapshot);
      return true;
    }
    if (outcome.status === "failed") {
      console.error("Failed to save project:", outcome.error);
      if (announce) void tell({ title: "Project not saved", text: `Failed to save project: ${outcome.error}` });
    }
    return false;
  };

  // File > Open Recent offers what was opened or saved; a failure to note it only costs that entry.
  const noteRecent = (path: string) =>
    void host.noteRecentProject(path).catch((error: unknown) => console.error("Failed to note the recent project:", errorText(error)));

  const named = (outcome: SaveOutcome) => {
    if (outcome.status === "saved") {
      setProjectName(projectName(outcome.path));
      noteRecent(outcome.path);
    }
    return settle(outcome, true);
  };

  const droppedZones = (count: number) => void tell({ title: "Zones removed", text: droppedZonesMessage(count) });

  const loadProjectAt = async (path: string) => {
    const loaded = await loadProjectFile(store, host, path, (record) => withTracksMixed(record, store.getState().backendUrl));
    if (!loaded.ok) {
      console.error("Failed to load project:", loaded.error);
      void tell({ title: "Project not opened", text: `Failed to load project: ${loaded.error}` });
      return;
    }
    if (loaded.value.droppedZones > 0) droppedZones(loaded.value.droppedZones);
    setSaved(loaded.value.savedSnapshot);
    setProjectName(loaded.value.projectName);
    noteRecent(path);
  };

  // A file that is not media is refused before anything of it is loaded, so the editor keeps what it had.
  const openMediaAt = async (path: string) => {
    const checked = await checkMedia({ probe: (p) => host.getVideoInfo(p) }, path);
    if (checked.kind === "not media") {
      void tell({ title: "Cannot open this file", text: NOT_MEDIA_MESSAGE, details: `${path}\n${checked.reason}` });
      return;
    }
    setProjectName(null);
    store.setProjectFilePath(null);
    store.loadVideo(path, { picture: checked.kind === "media" ? checked.picture : undefined });
    setSaved(null);
    void runner.open(path, model);
  };

  const openTracksAt = async (paths: readonly string[], showTracks: () => void) => {
    // One file is a voice per channel; one without a second channel is opened as it is.
    const one = paths.length === 1;
    const mixed = await mixTracks(store.getState().backendUrl, one ? channelTracks(paths[0]!) : newTracks(paths), one);
    if (!mixed.ok && one) return openMediaAt(paths[0]!);
    if (!mixed.ok) {
      void tell(failureNotice("Tracks not opened", ADVICE.tracksNotMixed.sentence, mixed.error));
      return;
    }
    setProjectName(null);
    store.setProjectFilePath(null);
    // A mix is sound alone.
    store.loadVideo(mixed.value.mixPath, { picture: { width: 0, height: 0 }, tracks: mixed.value.tracks });
    setSaved(null);
    showTracks();
    void runner.open(mixed.value.mixPath, model);
  };

  const quit = () =>
    host.quitApp().catch((error: unknown) => console.error("Failed to close the window:", errorText(error)));

  const flows = {
    save: async () => named(await saveProject(store, host)),
    saveAs: async () => named(await saveProjectAs(store, host)),
    quickSave: async () => settle(await quickSave(store, host), false),

    loadProject: () =>
      guard(async () => {
        const path = await host.openProject().catch(() => null);
        if (path) await loadProjectAt(path);
      }),

    openFile: () =>
      guard(async () => {
        const path = await host.openFile();
        if (path) await openMediaAt(path);
      }),

    /** Opens the tracks of one recording, chosen together, as one edit: their mix is the media, each voice a speaker. */
    openTracks: (showTracks: () => void) =>
      guard(async () => {
        const paths = await host.openFiles();
        if (paths.length > 0) await openTracksAt(paths, showTracks);
      }),

    /** Opens tracks named from outside a dialog (dropped together onto the window). */
    openTrackPaths: (paths: readonly string[], showTracks: () => void) => guard(() => openTracksAt(paths, showTracks)),

    /** Opens a file named from outside a dialog (given at start): a project, or media to transcribe. */
    openPath: (path: string) =>
      guard(async () => {
        if (isProjectPath(path)) await loadProjectAt(path);
        else await openMediaAt(path);
      }),

    newProject: (alsoDo: () => void) =>
      guard(() => {
        store.reset();
        setSaved(null);
        setProjectName(null);
        alsoDo();
      }),

    /** Closing the window: behind the guard, so unsaved work is saved or given up on purpose. */
    close: () => guard(() => void quit()),

    reprocess: () => {
      const { videoPath } = store.getState();
      if (!videoPath) return;
      guard(() => open({ kind: "reprocess", model }));
    },
  };

  const proceed = () => {
    const action = pending.current;
    pending.current = null;
    close("unsaved");
    action?.();
  };

  const unsavedChoice = {
    cancel: () => {
      pending.current = null;
      close("unsaved");
    },
    discard: () => {
      // Work given up on purpose is not offered for recovery later.
      void autosave.current?.decline().catch((error: unknown) => console.error("Failed to delete the autosave:", errorText(error)));
      proceed();
    },
    save: async () => {
      if (!(await flows.save())) return;
      proceed();
    },
  };

  const recoveryChoice = {
    recover: () => {
      const found = recovery.current;
      if (found) {
        const dropped = recoverAutosave(store, found.payload);
        if (dropped > 0) droppedZones(dropped);
        const { projectFilePath } = store.getState();
        setProjectName(projectFilePath ? projectName(projectFilePath) : null);
      }
      void host.deleteAutosave();
      close("recovery");
    },
    dismiss: () => {
      void host.deleteAutosave();
      close("recovery");
    },
  };

  const reprocessChoice = {
    cancel: () => close("reprocess"),
    confirm: () => {
      close("reprocess");
      const { videoPath } = store.getState();
      if (videoPath) void runner.run(videoPath, model);
    },
  };

  /** The project file an autosave belongs to, as read; null when there is none or it cannot be read. */
  const savedProjectOf = async (found: Recovery) => {
    const path = recoveredProjectPath(found.payload);
    if (!path) return null;
    const parsed = parseProjectText(await host.readFile(path).catch(() => ""));
    return parsed.ok ? parsed.value : null;
  };

  const offerRecovery = async (cameBackTo: string | null) => {
    const found = readRecovery(await host.readAutosave(), Date.now());
    if (!found || !recoveryApplies(found, await savedProjectOf(found), cameBackTo)) return;
    recovery.current = found;
    open({ kind: "recovery", message: recoveryMessage(found.minutes, found.name) });
  };

  // Start-up, once: the remembered media and the transcription the service still runs, then the
  // recovery check, which knows by then what the page came back to.
  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    const cameBack = launchFile ? Promise.resolve(null) : (reopenRememberedMedia(store, session), runner.rejoin(store.getState().videoPath, model));
    void cameBack
      .then((media) => offerRecovery(media ?? (launchFile ? null : store.getState().videoPath)))
      .catch((error: unknown) => console.error("Failed to read autosave:", errorText(error)));
    if (launchFile) void flows.openPath(launchFile);
    // Start-up runs once, with the flows and launch file of the first render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [host, store, session]);

  useEffect(() => rememberMediaPath(store, session), [store, session]);
  useEffect(() => {
    const saver = startAutosave(store, { write: (text) => host.writeAutosave(text), remove: () => host.deleteAutosave() });
    autosave.current = saver;
    return saver.stop;
  }, [store, host]);

  // The unsaved state follows every edit; the snapshot reader re-serialises only what changed.
  useEffect(
    () =>
      store.subscribe((state) => {
        setUnsaved(unsavedNow());
        setMediaOpen(Boolean(state.videoPath));
        setProjectPath(state.projectFilePath);
      }),
    [store, unsavedNow],
  );

  // The title names the file the project is in, however it got there: the save shortcut's first
  // save, which leaves the header's name alone, too.
  const title = windowTitle(projectPath ? projectName(projectPath) : null, mediaOpen, unsaved);
  useEffect(() => {
    host.setWindowTitle(title).catch((error: unknown) => console.error("Failed to set the window title:", errorText(error)));
  }, [host, title]);

  // The host asks before the window closes; the request is taken over here so the guard can answer it.
  const closeFlow = useRef(flows.close);
  closeFlow.current = flows.close;
  useEffect(() => {
    const onRequest = (event: Event) => {
      event.preventDefault();
      closeFlow.current();
    };
    window.addEventListener(CLOSE_REQUEST_EVENT, onRequest);
    return () => window.removeEventListener(CLOSE_REQUEST_EVENT, onRequest);
  }, []);

  return { projectName: name, unsaved, flows, dialogs, unsavedChoice, recoveryChoice, reprocessChoice };
}
