import {
  AudioWaveform,
  Bookmark,
  CircleQuestionMark,
  Download,
  EighthNotes,
  Film,
  Layers,
  ListChecks,
  Settings,
  Sparkles,
  Users,
  type LucideIcon,
} from "lucide-react";
import type { PanelId } from "../ui/panels";

export interface PanelAction {
  panel: PanelId;
  label: string;
  icon: LucideIcon;
  tooltip?: string;
  needs: "media" | "words" | null;
}

// In toolbar order; "separator" divides the groups, in the bar and in the "More" menu alike.
export const PANEL_ACTIONS: (PanelAction | "separator")[] = [
  "separator",
  { panel: "zones", label: "Edit Zones", icon: Layers, tooltip: "Open zone editor panel — view and manage all cut, mute, gain, and speed zones", needs: "media" },
  { panel: "silence", label: "Trim Silence", icon: AudioWaveform, tooltip: "Detect and remove silent pauses — batch-removes silence above a configurable threshold", needs: "media" },
  { panel: "markers", label: "Chapter Marks", icon: Bookmark, tooltip: "Add and manage timeline markers — chapter points, key moments, YouTube timestamps", needs: "media" },
  { panel: "music", label: "Bkg. Music", icon: EighthNotes, tooltip: "Add background music track with auto-ducking — music lowers when someone speaks", needs: "media" },
  { panel: "append", label: "Add Clips", icon: Film, tooltip: "Append additional video clips — concatenate multiple files during export", needs: "media" },
  { panel: "tracks", label: "Tracks", icon: Users, tooltip: "The voices of a recording made of several tracks — each one's name, level and mute", needs: "media" },
  "separator",
  { panel: "review", label: "Review", icon: ListChecks, tooltip: "Words the recogniser may have got wrong — hear, accept, correct or cut them one by one", needs: "words" },
  { panel: "ai", label: "AI Tools", icon: Sparkles, tooltip: "AI filler detection, clip suggestions, and transcript analysis", needs: "words" },
  { panel: "export", label: "Export", icon: Download, needs: "media" },
  { panel: "settings", label: "Settings", icon: Settings, needs: null },
  { panel: "help", label: "Help", icon: CircleQuestionMark, tooltip: "View help and feature documentation", needs: null },
];

