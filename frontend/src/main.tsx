import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { createEditorStore } from "./core/editorStore";
import { setServiceToken } from "./platform/serviceAccess";
import { PlaybackContext, type Playback } from "./playback/playbackContext";
import { PlaybackEngine } from "./playback/playbackEngine";
import { EditorStoreContext } from "./core/editorContext";
import { ErrorBoundary } from "./shell/ErrorBoundary";
import { installGlobalErrorHandlers, type LogError } from "./shell/errorReporting";
import { HostBridge } from "./platform/hostBridge";
import { webkitTransport } from "./platform/hostTransport";
import { MainView } from "./shell/MainView";
import { CLOSE_REQUEST_EVENT } from "./shell/useDocumentFlows";
import { AiSettingsContext } from "./tools/aiSettingsContext";
import { createAiSettingsStore } from "./tools/aiSettingsStore";
import "./shell/theme.css";

const hostBridge = new HostBridge(webkitTransport);
const store = createEditorStore();
const aiSettings = createAiSettingsStore(hostBridge, window.localStorage);
void aiSettings.hydrateKeys();
const playback: Playback = {
  media: { current: null },
  engine: new PlaybackEngine({
    zones: () => store.getState(),
    setCurrentTime: store.setCurrentTime,
    setIsPlaying: store.setIsPlaying,
    setDuration: store.setDuration,
  }),
};

const logError: LogError = (message, stack, componentStack) => hostBridge.logError(message, stack, componentStack);
installGlobalErrorHandlers(window, logError);

/**
 * The host calls this when the window is asked to close. The main view takes the request over
 * when it may hold unsaved work and closes once that is settled; without it, the window closes.
 */
const requestClose = () => {
  if (window.dispatchEvent(new Event(CLOSE_REQUEST_EVENT, { cancelable: true }))) {
    hostBridge.quitApp().catch((error: unknown) => console.error("Failed to close the window:", error));
  }
};

const mount = () => {
  // Reachable from the page for diagnosis and for the end-to-end harness, once media addresses
  // can carry the token: media opened before it would be refused.
  (window as unknown as { quillcut: unknown }).quillcut = { hostBridge, store, playback, aiSettings, requestClose };
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <ErrorBoundary logError={logError} reload={() => window.location.reload()}>
        <EditorStoreContext.Provider value={store}>
          <AiSettingsContext.Provider value={aiSettings}>
            <PlaybackContext.Provider value={playback}>
              <MainView host={hostBridge} />
            </PlaybackContext.Provider>
          </AiSettingsContext.Provider>
        </EditorStoreContext.Provider>
      </ErrorBoundary>
    </StrictMode>,
  );
};

// Every service request goes to the address the launcher chose and carries this run's access
// token, so the views start once the host has given both.
void Promise.all([
  hostBridge.getServiceToken().then(setServiceToken, (error: unknown) => console.error("[ServiceToken]", error)),
  hostBridge.getBackendUrl().then(store.setBackendUrl, (error: unknown) => console.error("[ServiceAddress]", error)),
]).finally(mount);
