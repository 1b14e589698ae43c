import type { ComponentType } from "react";
import { ExportPanel } from "../export/ExportPanel";
import { AppendClipsPanel } from "../tools/AppendClipsPanel";
import { BackgroundMusicPanel } from "../tools/BackgroundMusicPanel";
import { MarkersPanelWithTitles } from "../tools/ChapterTitleSuggestions";
import { SilenceTrimmerPanel } from "../tools/SilenceTrimmerPanel";
import { TracksPanel } from "../tools/TracksPanel";
import { ZoneEditorPanel } from "../timeline/ZoneEditorPanel";
import { ReviewPanel } from "../transcript/ReviewPanel";
import type { PanelId, PanelProps } from "../ui/panels";

/** Panels that shape the output: zones, silence, markers, music, appended clips, the tracks of a mix, the review of doubtful words, export. */
export const editingPanels: Partial<Record<PanelId, ComponentType<PanelProps>>> = {
  zones: ZoneEditorPanel,
  silence: SilenceTrimmerPanel,
  markers: MarkersPanelWithTitles,
  music: BackgroundMusicPanel,
  append: AppendClipsPanel,
  tracks: TracksPanel,
  review: ReviewPanel,
  export: ExportPanel,
};
