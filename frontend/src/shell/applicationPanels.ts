import type { ComponentType } from "react";
import { AiToolsPanel } from "../tools/AiToolsPanel";
import { HelpPanel } from "./HelpPanel";
import { SettingsPanel } from "./SettingsPanel";
import type { PanelId, PanelProps } from "../ui/panels";

/** Panels about the program itself: AI tools, settings, help. */
export const applicationPanels: Partial<Record<PanelId, ComponentType<PanelProps>>> = {
  ai: AiToolsPanel,
  settings: SettingsPanel,
  help: HelpPanel,
};
