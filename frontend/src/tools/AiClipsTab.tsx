import { Download, Play } from "lucide-react";
import { useState } from "react";
import { usePlayback } from "../playback/playbackContext";
import { useEditor, useEditorStore } from "../core/editorContext";
import { messages } from "../ui/messages";
import { NO_WORDS } from "../ui/unavailableReasons";
import { AiErrorBox, AiRunButton, type ErrorProps } from "./aiControls";
import { clipSeconds, exportClip, findClips } from "./aiRequests";
import { useAiSettings, useAiSettingsStore } from "./aiSettingsContext";
import type { ClipSuggestion } from "./aiSettingsStore";

/** Asks the AI provider for short clips of the transcript; each can be previewed or exported alone. */
export function AiClipsTab({ error, setError }: ErrorProps) {
  const editor = useEditorStore();
  const ai = useAiSettingsStore();
  const { media, engine } = usePlayback();
  const hasWords = useEditor((s) => s.words.length > 0);
  const clips = useAiSettings((s) => s.clipSuggestions);
  const [exporting, setExporting] = useState<number | null>(null);

  const find = async () => {
    const { words, backendUrl } = editor.getState();
    if (words.length === 0) return;
    setError(null);
    const failure = await findClips({ ai, words, backendUrl });
    if (failure) setError(failure);
  };

  const preview = (clip: ClipSuggestion) => {
    editor.setCurrentTime(clip.startTime);
    engine.seekTo(clip.startTime);
    if (media.current?.paused) engine.togglePlay();
  };

  const exportOne = async (clip: ClipSuggestion, position: number) => {
    const { videoPath, backendUrl } = editor.getState();
    if (!videoPath) return;
    setExporting(position);
    void messages.tell(await exportClip(clip, videoPath, backendUrl));
    // A newer export took the mark over; only the latest clears it.
    setExporting((current) => (current === position ? null : current));
  };

  return (
    <div className="ai-tab-body">
      <p className="muted">
        AI analyzes your transcript and suggests the most engaging segments for a YouTube Short or social media clip.
      </p>
      <AiRunButton
        caption="Find Best Clips"
        tooltip="Analyze transcript to find the most engaging 20-60 second segments for social media"
        disabledBecause={hasWords ? null : NO_WORDS}
        onClick={() => void find()}
      />
      <AiErrorBox error={error} onRetry={() => void find()} />
      {clips.map((clip, position) => (
        <div key={position} className="ai-clip-card">
          <div className="ai-clip-head">
            <strong>{clip.title}</strong>
            <span className="mono">{clipSeconds(clip)}</span>
          </div>
          <p className="muted">{clip.reason}</p>
          <div className="ai-result-buttons">
            <button
              type="button"
              className="button-secondary"
              title="Seek to this clip's position and play a preview"
              aria-label="Preview"
              onClick={() => preview(clip)}
            >
              <Play size={12} aria-hidden="true" /> Preview
            </button>
            <button
              type="button"
              className="button-secondary"
              title="Export just this segment as a standalone video file"
              aria-label="Export"
              disabled={exporting === position}
              onClick={() => void exportOne(clip, position)}
            >
              {exporting === position ? <span className="spinner" aria-hidden="true" /> : <Download size={14} aria-hidden="true" />} Export
            </button>
          </div>
        </div>
      ))}
    </div>
  );
}
