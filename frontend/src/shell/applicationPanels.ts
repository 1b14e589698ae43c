import type { ComponentType } from "react";
import type { PanelProps } from "./panelContent";
import type { PanelId } from "./Toolbar";

/** Panels about the program itself: AI tools, settings, help. */
export const applicationPanels: Partial<Record<PanelId, ComponentType<PanelProps>>> = {};
