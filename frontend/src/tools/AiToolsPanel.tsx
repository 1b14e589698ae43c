import { AudioWaveform, RotateCw, Scissors, Users, type LucideIcon } from "lucide-react";
import { useState } from "react";
import type { PanelProps } from "../ui/panels";
import { AiClipsTab } from "./AiClipsTab";
import { AiFillerTab } from "./AiFillerTab";
import { AiReprocessTab } from "./AiReprocessTab";
import { AiSpeakersTab } from "./AiSpeakersTab";
// The spinner is the side panels' shared one.
import "../ui/panels.css";
import "./aiTools.css";

type Tab = "filler" | "clips" | "speakers" | "reprocess";

const TABS: { id: Tab; caption: string; tooltip: string; icon: LucideIcon }[] = [
  { id: "filler", caption: "Filler Words", tooltip: "Detect and remove filler words from transcript", icon: AudioWaveform },
  { id: "clips", caption: "Create Clips", tooltip: "Find the best segments for social media clips", icon: Scissors },
  { id: "speakers", caption: "Speakers", tooltip: "Label who speaks each word, rename and merge speakers", icon: Users },
  { id: "reprocess", caption: "Reprocess", tooltip: "Re-run transcription with a different Whisper model", icon: RotateCw },
];

/** The AI tools: filler words, clip suggestions, speaker labelling and re-transcription, one tab each. */
export function AiToolsPanel(props: PanelProps) {
  const [tab, setTab] = useState<Tab>("filler");
  // One failure text for both AI requests, so it follows the user from tab to tab.
  const [error, setError] = useState<string | null>(null);
  return (
    <div className="ai-tools">
      <div className="ai-tabs" role="tablist">
        {TABS.map(({ id, caption, tooltip, icon: Icon }) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={tab === id}
            className={`ai-tab${tab === id ? " active" : ""}`}
            title={tooltip}
            aria-label={caption}
            onClick={() => setTab(id)}
          >
            <Icon size={14} aria-hidden="true" /> {caption}
          </button>
        ))}
      </div>
      <div className="ai-tab-content">
        {tab === "filler" && <AiFillerTab error={error} setError={setError} openSettings={() => props.openPanel("settings")} />}
        {tab === "clips" && <AiClipsTab error={error} setError={setError} />}
        {tab === "speakers" && <AiSpeakersTab />}
        {tab === "reprocess" && (
          <AiReprocessTab
            model={props.transcriptionModel}
            setModel={props.setTranscriptionModel}
            reprocess={props.reprocess}
          />
        )}
      </div>
    </div>
  );
}
