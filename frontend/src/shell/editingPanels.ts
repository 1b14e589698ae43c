import type { ComponentType } from "react";
import { ExportPanel } from "../export/ExportPanel";
import { AppendClipsPanel } from "../tools/AppendClipsPanel";
import { BackgroundMusicPanel } from "../tools/BackgroundMusicPanel";
import { MarkersPanelWithTitles } from "../tools/ChapterTitleSuggestions";
import { SilenceTrimmerPanel } from "../tools/SilenceTrimmerPanel";
import { ZoneEditorPanel } from "../timeline/ZoneEditorPanel";
import { ReviewPanel } from "../transcript/ReviewPanel";
import type { PanelId, PanelProps } from "../ui/panels";

/** Panels that shape the output: zones, silence, markers, music, appended clips, the review of doubtful words, export. */
export const editingPanels: Partial<Record<PanelId, ComponentType<PanelProps>>> = {
  zones: ZoneEditorPanel,
  silence: SilenceTrimmerPanel,
  markers: MarkersPanelWithTitles,
  music: BackgroundMusicPanel,
  append: AppendClipsPanel,
  review: ReviewPanel,
  export: ExportPanel,
};
