import type { ComponentType } from "react";
import type { PanelId, PanelProps } from "../ui/panels";
import { editingPanels } from "./editingPanels";
import { applicationPanels } from "./applicationPanels";

/** The content of each side panel; a panel without an entry shows only its frame. */
export const PANEL_CONTENT: Partial<Record<PanelId, ComponentType<PanelProps>>> = {
  ...editingPanels,
  ...applicationPanels,
};
