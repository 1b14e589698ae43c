import { useEffect, useMemo, useRef, useState } from "react";
import { readRecovery, recoverAutosave, recoveryMessage, startAutosave, type Recovery } from "../core/autosave";
import { hasUnsavedChanges, liveSnapshotReader } from "../core/documentSnapshot";
import type { EditorStore } from "../core/editorStore";
import { isProjectPath, projectName } from "../core/projectFile";
import { droppedZonesMessage, loadProjectFile, quickSave, saveProject, saveProjectAs, type SaveOutcome } from "../core/projectFlows";
import { reopenRememberedMedia, rememberMediaPath } from "../core/rememberedMedia";
import { errorText } from "../core/result";
import type { TranscriptionRunner } from "../core/transcriptionRun";
import type { HostBridge } from "../platform/hostBridge";

export interface FlowDeps {
  store: EditorStore;
  host: HostBridge;
  runner: TranscriptionRunner;
  alert(message: string): void;
  session: Pick<Storage, "getItem" | "setItem" | "removeItem">;
  /** A file the desktop asked to open at start, opened in place of the remembered media. */
  launchFile?: string | null;
}

export type FlowDialog =
  | { kind: "unsaved" }
  | { kind: "recovery"; message: string }
  | { kind: "reprocess"; model: string };

/**
 * The document-level flows of the main view: open, load, save, new, reprocess, the
 * unsaved-changes guard, autosave, recovery and the remembered media path.
 */
export function useDocumentFlows({ store, host, runner, alert, session, launchFile = null }: FlowDeps, model: string) {
  const [name, setProjectName] = useState<string | null>(null);
  const savedSnapshot = useRef<string | null>(null);
  const pending = useRef<(() => void) | null>(null);
  const recovery = useRef<Recovery | null>(null);
  const [dialogs, setDialogs] = useState<FlowDialog[]>([]);
  const live = useMemo(() => liveSnapshotReader(), []);

  const open = (dialog: FlowDialog) => setDialogs((current) => [...current.filter((d) => d.kind !== dialog.kind), dialog]);
  const close = (kind: FlowDialog["kind"]) => setDialogs((current) => current.filter((d) => d.kind !== kind));

  const guard = (action: () => void) => {
    if (!hasUnsavedChanges(live(store.getState()), savedSnapshot.current)) return action();
    pending.current = action;
    open({ kind: "unsaved" });
  };

  const settle = (outcome: SaveOutcome | { status: "skipped" }, announce: boolean): boolean => {
    if (outcome.status === "saved") {
      savedSnapshot.current = outcome.savedSnapshot;
      return true;
    }
    if (outcome.status === "failed") {
      console.error("Failed to save project:", outcome.error);
      if (announce) alert(`Failed to save project: ${outcome.error}`);
    }
    return false;
  };

  const named = (outcome: SaveOutcome) => {
    if (outcome.status === "saved") setProjectName(projectName(outcome.path));
    return settle(outcome, true);
  };

  const loadProjectAt = async (path: string) => {
    const loaded = await loadProjectFile(store, host, path);
    if (!loaded.ok) {
      console.error("Failed to load project:", loaded.error);
      alert(`Failed to load project: ${loaded.error}`);
      return;
    }
    if (loaded.value.droppedZones > 0) alert(droppedZonesMessage(loaded.value.droppedZones));
    savedSnapshot.current = loaded.value.savedSnapshot;
    setProjectName(loaded.value.projectName);
  };

  const openMediaAt = (path: string) => {
    savedSnapshot.current = null;
    setProjectName(null);
    store.setProjectFilePath(null);
    store.loadVideo(path);
    void runner.run(path, model);
  };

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
        if (path) openMediaAt(path);
      }),

    /** Opens a file named from outside a dialog (given at start): a project, or media to transcribe. */
    openPath: (path: string) =>
      guard(async () => {
        if (isProjectPath(path)) await loadProjectAt(path);
        else openMediaAt(path);
      }),

    newProject: (alsoDo: () => void) =>
      guard(() => {
        store.reset();
        savedSnapshot.current = null;
        setProjectName(null);
        alsoDo();
      }),

    reprocess: () => {
      const { videoPath } = store.getState();
      if (!videoPath) return;
      guard(() => open({ kind: "reprocess", model }));
    },
  };

  const unsavedChoice = {
    cancel: () => {
      pending.current = null;
      close("unsaved");
    },
    discard: () => {
      const action = pending.current;
      pending.current = null;
      close("unsaved");
      action?.();
    },
    save: async () => {
      if (!(await flows.save())) return;
      unsavedChoice.discard();
    },
  };

  const recoveryChoice = {
    recover: () => {
      const found = recovery.current;
      if (found) {
        const dropped = recoverAutosave(store, found.payload);
        if (dropped > 0) alert(droppedZonesMessage(dropped));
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

  // Start-up: the recovery check and the remembered media, once.
  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    host
      .readAutosave()
      .then((text) => {
        const found = readRecovery(text, Date.now());
        if (!found) return;
        recovery.current = found;
        open({ kind: "recovery", message: recoveryMessage(found.minutes) });
      })
      .catch((error: unknown) => console.error("Failed to read autosave:", errorText(error)));
    if (launchFile) void flows.openPath(launchFile);
    else reopenRememberedMedia(store, session);
  }, [host, store, session]);

  useEffect(() => rememberMediaPath(store, session), [store, session]);
  useEffect(() => startAutosave(store, (text) => host.writeAutosave(text)), [store, host]);

  return { projectName: name, flows, dialogs, unsavedChoice, recoveryChoice, reprocessChoice };
}
