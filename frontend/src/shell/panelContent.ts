import type { ComponentType } from "react";
import type { HostBridge } from "./hostBridge";
import type { PanelId } from "./Toolbar";
import { editingPanels } from "./editingPanels";
import { applicationPanels } from "./applicationPanels";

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

/** The content of each side panel; a panel without an entry shows only its frame. */
export const PANEL_CONTENT: Partial<Record<PanelId, ComponentType<PanelProps>>> = {
  ...editingPanels,
  ...applicationPanels,
};
