import { useCallback, useEffect, useMemo, useState, useSyncExternalStore } from "react";
import {
  INITIAL_ZONE_MODE_VALUES,
  newZoneValue,
  toggledZoneMode,
  type ZoneKind,
  type ZoneMode,
} from "../core/zoneKinds";
import { readNumberStyle } from "../core/numberStyle";
import { DEFAULT_TRANSCRIPTION_MODEL, modelLabel } from "../core/modelCatalogue";
import { TranscriptionRunner } from "../core/transcriptionRun";
import { usePlayback } from "../playback/playbackContext";
import { PlayerView } from "../playback/PlayerView";
import { WaveformTimeline } from "../timeline/WaveformTimeline";
import { TranscriptView } from "../transcript/TranscriptView";
import { useEditor, useEditorStore } from "../core/editorContext";
import { FileMenu, type FileAction } from "./FileMenu";
import { HistoryToast } from "./HistoryToast";
import { droppedFileToOpen } from "./droppedFile";
import { onHostFileDrop } from "../platform/hostFileDrops";
import type { HostBridge } from "../platform/hostBridge";
import { InfoBar } from "./InfoBar";
import { useKeyScope } from "../ui/keyScope";
import { MessageDialog } from "../ui/MessageDialog";
import { messages } from "../ui/messages";
import { ModalDialog } from "../ui/ModalDialog";
import { OfflineBanner } from "./OfflineBanner";
import { PANEL_CONTENT } from "./panelContent";
import { ProductMark } from "./ProductMark";
import { ResizeHandle } from "../ui/ResizeHandle";
import { takeLaunchFile } from "./launchFile";
import { startHealthCheck } from "../platform/serviceHealth";
import { useShortcuts } from "./shortcuts";
import { ShortcutsCheatsheet } from "./ShortcutsCheatsheet";
import { SidePanel } from "./SidePanel";
import { Toolbar } from "./Toolbar";
import type { PanelId } from "../ui/panels";
import { NoTranscript, StoppedTranscription, TranscribingDisplay } from "./TranscribingDisplay";
import { serviceTranscriptionJobs } from "./transcriptionJobs";
import { useDocumentFlows } from "./useDocumentFlows";
import { usePaneSizes } from "./usePaneSizes";
import { addZoneFrom, zoneSource } from "./zoneSource";

const PANEL_TITLES: Record<PanelId, string> = {
  zones: "Edit Zones",
  silence: "Trim Silence",
  markers: "Chapter Marks",
  music: "Background Music",
  append: "Add Clips",
  review: "Review",
  ai: "AI Tools",
  export: "Export",
  settings: "Settings",
  help: "Help",
};

// Lowest first: a recovery question always sits on top of the others.
const DIALOG_ORDER = ["reprocess", "unsaved", "recovery"];

/** The one top-level view: header, media and transcript, timeline, side panel, dialogs. */
export function MainView({ host }: { host: HostBridge }) {
  const store = useEditorStore();
  const videoPath = useEditor((s) => s.videoPath);
  const backendUrl = useEditor((s) => s.backendUrl);
  const hasWords = useEditor((s) => s.words.length > 0);
  const isTranscribing = useEditor((s) => s.isTranscribing);
  const status = useEditor((s) => s.transcriptionStatus);
  const transcriptionProgress = useEditor((s) => s.transcriptionProgress);
  const storeModel = useEditor((s) => s.transcriptionModel);

  const [openPanel, setOpenPanel] = useState<PanelId | null>(null);
  const [fileMenuOpen, setFileMenuOpen] = useState(false);
  const [zoneMode, setZoneMode] = useState<ZoneMode>(null);
  const [modeValues, setModeValues] = useState(INITIAL_ZONE_MODE_VALUES);
  const [model, setModel] = useState(DEFAULT_TRANSCRIPTION_MODEL);
  const [offline, setOffline] = useState(false);
  const panes = usePaneSizes(localStorage);

  // First at start-up, ahead of the recovery check.
  const shortcuts = useShortcuts(store, usePlayback(), {
    openFile: () => document.flows.openFile(),
    save: () => void document.flows.quickSave(),
    toggleExport: () => {
      if (store.getState().videoPath) togglePanel("export");
    },
    quit: () => document.flows.close(),
  });

  const runner = useMemo(
    () =>
      new TranscriptionRunner(store, {
        host,
        alert: (notice) => void messages.tell(notice),
        service: serviceTranscriptionJobs(() => store.getState().backendUrl),
        numberStyle: () => readNumberStyle(localStorage),
      }),
    [store, host],
  );
  const stopped = useSyncExternalStore(runner.subscribe, runner.stoppedRun);
  const [launchFile] = useState(() => takeLaunchFile(window.location, window.history));
  const document = useDocumentFlows(
    { store, host, runner, tell: (notice) => messages.tell(notice), session: window.sessionStorage, launchFile },
    model,
  );

  useEffect(() => {
    if (storeModel) setModel(storeModel);
  }, [storeModel]);

  useEffect(() => startHealthCheck(backendUrl, setOffline), [backendUrl, videoPath]);

  // A file dropped onto the window opens as if chosen in a dialog, behind the unsaved-changes guard.
  useEffect(() =>
    onHostFileDrop(window, (paths) => {
      const path = droppedFileToOpen(paths);
      if (path) document.flows.openPath(path);
    }),
  );

  // Escape anywhere, also in a text field, closes the File menu and ends every zone mode; dialogs stay.
  useKeyScope(
    "global",
    (event) => {
      if (event.key === "Escape") {
        setFileMenuOpen(false);
        setZoneMode(null);
      }
      return "pass";
    },
    { whileTyping: true },
  );

  const togglePanel = (panel: PanelId) => setOpenPanel((current) => (current === panel ? null : panel));

  const zoneButton = (kind: ZoneKind) => {
    const source = zoneSource(store.getState(), "marks");
    if (!source) {
      setZoneMode((current) => toggledZoneMode(current, kind));
      return;
    }
    const added = addZoneFrom(store, source, kind, newZoneValue(kind, modeValues));
    if (added && source.from === "marks") setOpenPanel("zones");
  };

  const loadRecent = useCallback(() => host.recentProjects(), [host]);

  const runFileAction = (action: FileAction) => {
    if (action === "newProject")
      document.flows.newProject(() => {
        setOpenPanel(null);
        setZoneMode(null);
      });
    else if (action === "openFile") document.flows.openFile();
    else if (action === "loadProject") document.flows.loadProject();
    else if (action === "save") void document.flows.save();
    else if (action === "quit") document.flows.close();
    else void document.flows.saveAs();
  };

  const mediaLoaded = Boolean(videoPath);
  const PanelContent = openPanel ? PANEL_CONTENT[openPanel] : undefined;

  return (
    <div className="main-view">
      <header className="header-bar">
        <Toolbar
          mediaLoaded={mediaLoaded}
          hasWords={hasWords}
          openPanel={openPanel}
          fileMenuOpen={fileMenuOpen}
          zoneMode={zoneMode}
          modeValues={modeValues}
          onToggleFileMenu={() => setFileMenuOpen((open) => !open)}
          onTogglePanel={togglePanel}
          onZoneButton={zoneButton}
          onModeValue={(kind, value) => setModeValues((values) => ({ ...values, [kind]: value }))}
          fileMenu={
            <FileMenu
              hasWords={hasWords}
              onChoose={runFileAction}
              onClose={() => setFileMenuOpen(false)}
              loadRecent={loadRecent}
              onOpenRecent={document.flows.openPath}
            />
          }
        />
      </header>
      <main className="main-area" ref={panes.mainArea}>
        <div className="editor-column">
          <div className="upper-area" ref={panes.upper}>
            <section className="media-pane" aria-label="Media" style={{ width: `${panes.splitRatio * 100}%` }}>
              {mediaLoaded ? (
                <PlayerView
                  onLocateMedia={async () => {
                    const path = await host.openFile();
                    if (path) store.relocateMedia(path);
                  }}
                />
              ) : (
                <div className="empty-media">
                  <ProductMark />
                  <div className="empty-media-buttons">
                    <button type="button" className="button-primary" onClick={() => document.flows.openFile()}>
                      Open File
                    </button>
                    <button type="button" className="button-secondary" onClick={() => document.flows.loadProject()}>
                      Load Project
                    </button>
                  </div>
                </div>
              )}
            </section>
            <ResizeHandle onDrag={panes.dragSplit} onKey={panes.nudgeSplit} />
            <section className="transcript-pane" aria-label="Transcript">
              {mediaLoaded && <InfoBar projectName={document.projectName} />}
              <div className="transcript-body">
                {isTranscribing ? (
                  <TranscribingDisplay status={status} progress={transcriptionProgress} runner={runner} />
                ) : stopped ? (
                  <StoppedTranscription stopped={stopped} runner={runner} />
                ) : hasWords ? (
                  <TranscriptView mode={zoneMode} modeValues={modeValues} />
                ) : (
                  <NoTranscript transcribe={videoPath ? () => void runner.run(videoPath, model) : null} />
                )}
              </div>
            </section>
          </div>
          <ResizeHandle between="row" onDrag={panes.dragTimeline} onKey={panes.nudgeTimeline} />
          <section className="timeline-strip" aria-label="Timeline" style={{ height: panes.timelineHeight }}>
            <WaveformTimeline mode={zoneMode} modeValues={modeValues} />
          </section>
        </div>
        {openPanel && (
          <>
            <ResizeHandle onDrag={panes.dragSidebar} onKey={panes.nudgeSidebar} />
            <SidePanel title={PANEL_TITLES[openPanel]} width={panes.sidebarWidth} onClose={() => setOpenPanel(null)}>
              {PanelContent && (
                <PanelContent
                  host={host}
                  openPanel={setOpenPanel}
                  reprocess={document.flows.reprocess}
                  transcriptionModel={model}
                  setTranscriptionModel={setModel}
                />
              )}
            </SidePanel>
          </>
        )}
      </main>
      {[...document.dialogs].sort((a, b) => DIALOG_ORDER.indexOf(a.kind) - DIALOG_ORDER.indexOf(b.kind)).map((dialog) => {
        if (dialog.kind === "reprocess")
          return (
            <ModalDialog
              key="reprocess"
              title="Reprocess transcript?"
              buttons={[
                { label: "Cancel", onClick: document.reprocessChoice.cancel },
                { label: "Reprocess Now", onClick: document.reprocessChoice.confirm, primary: true },
              ]}
            >
              This will reprocess the current file with <strong>{modelLabel(dialog.model)}</strong> and replace the current transcript
              words and timings.
            </ModalDialog>
          );
        if (dialog.kind === "unsaved")
          return (
            <ModalDialog
              key="unsaved"
              title="Save changes first?"
              buttons={[
                { label: "Cancel", onClick: document.unsavedChoice.cancel },
                { label: "Don't Save", onClick: document.unsavedChoice.discard },
                { label: "Save", onClick: () => void document.unsavedChoice.save(), primary: true },
              ]}
            >
              There are unsaved changes in this project. Save before continuing?
            </ModalDialog>
          );
        return (
          <ModalDialog
            key="recovery"
            title="Recover unsaved work?"
            buttons={[
              { label: "Dismiss", onClick: document.recoveryChoice.dismiss },
              { label: "Recover", onClick: document.recoveryChoice.recover, primary: true },
            ]}
          >
            {dialog.message}
          </ModalDialog>
        );
      })}
      <MessageDialog />
      <HistoryToast store={store} />
      {offline && <OfflineBanner />}
      {shortcuts.cheatsheet && <ShortcutsCheatsheet list={shortcuts.cheatsheet} onClose={shortcuts.closeCheatsheet} />}
    </div>
  );
}
