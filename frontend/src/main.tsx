import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { HostBridge } from "./shell/hostBridge";
import { webkitTransport } from "./shell/hostTransport";
import { MainView } from "./shell/MainView";
import "./shell/theme.css";

const hostBridge = new HostBridge(webkitTransport);
// Reachable from the page for diagnosis and for the end-to-end harness.
(window as unknown as { quillcut: { hostBridge: HostBridge } }).quillcut = { hostBridge };

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <MainView />
  </StrictMode>,
);
