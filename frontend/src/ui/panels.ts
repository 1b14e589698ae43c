import type { HostBridge } from "../platform/hostBridge";

/** The side panels the toolbar opens. */
export type PanelId = "zones" | "silence" | "markers" | "music" | "append" | "tracks" | "review" | "ai" | "export" | "settings" | "help";

/** What every side panel receives from the main view. */
export interface PanelProps {
  host: HostBridge;
  /** Opens another panel (or the same one) in the side panel. */
  openPanel(panel: PanelId): void;
  /** Runs the Reprocess flow: the unsaved-changes guard, then its confirmation dialog. */
  reprocess(): void;
  /** The model used by Open File and Reprocess, and a way to choose another. */
  transcriptionModel: string;
  setTranscriptionModel(model: string): void;
}
