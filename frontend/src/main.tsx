import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { ErrorBoundary } from "./shell/ErrorBoundary";
import { installGlobalErrorHandlers, type LogError } from "./shell/errorReporting";
import { HostBridge } from "./shell/hostBridge";
import { webkitTransport } from "./shell/hostTransport";
import { MainView } from "./shell/MainView";
import "./shell/theme.css";

const hostBridge = new HostBridge(webkitTransport);
// Reachable from the page for diagnosis and for the end-to-end harness.
(window as unknown as { quillcut: { hostBridge: HostBridge } }).quillcut = { hostBridge };

const logError: LogError = (message, stack, componentStack) => hostBridge.logError(message, stack, componentStack);
installGlobalErrorHandlers(window, logError);

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <ErrorBoundary logError={logError} reload={() => window.location.reload()}>
      <MainView />
    </ErrorBoundary>
  </StrictMode>,
);
