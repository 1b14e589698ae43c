import type { ComponentType } from "react";
import { ExportPanel } from "../export/ExportPanel";
import { AppendClipsPanel } from "../tools/AppendClipsPanel";
import { BackgroundMusicPanel } from "../tools/BackgroundMusicPanel";
import { SilenceTrimmerPanel } from "../tools/SilenceTrimmerPanel";
import { MarkersPanel } from "../timeline/MarkersPanel";
import { ZoneEditorPanel } from "../timeline/ZoneEditorPanel";
import { ReviewPanel } from "../transcript/ReviewPanel";
import type { PanelId, PanelProps } from "../ui/panels";

/** Panels that shape the output: zones, silence, markers, music, appended clips, the review of doubtful words, export. */
export const editingPanels: Partial<Record<PanelId, ComponentType<PanelProps>>> = {
  zones: ZoneEditorPanel,
  silence: SilenceTrimmerPanel,
  markers: MarkersPanel,
  music: BackgroundMusicPanel,
  append: AppendClipsPanel,
  review: ReviewPanel,
  export: ExportPanel,
};
