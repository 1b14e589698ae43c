import { useState } from "react";
import { useEditor, useEditorStore } from "../core/editorContext";
import { MarkersPanel } from "../timeline/MarkersPanel";
import type { PanelProps } from "../ui/panels";
import { NO_WORDS } from "../ui/unavailableReasons";
import { AiErrorBox, AiRunButton } from "./aiControls";
import { suggestChapterTitles } from "./aiRequests";
import { useAiSettingsStore } from "./aiSettingsContext";
import "../ui/panels.css";
import "./aiTools.css";

interface Suggestion {
  markerId: string;
  time: number;
  title: string;
}

/**
 * Asks the AI provider for a title for each chapter the markers make, from what is said in it, and
 * offers them to take in one step (one undo step) or to dismiss.
 */
export function ChapterTitleSuggestions() {
  const editor = useEditorStore();
  const ai = useAiSettingsStore();
  const hasWords = useEditor((s) => s.words.length > 0);
  const [suggestions, setSuggestions] = useState<Suggestion[] | null>(null);
  const [error, setError] = useState<string | null>(null);

  const suggest = async () => {
    const { words, backendUrl, timelineMarkers, duration } = editor.getState();
    if (timelineMarkers.length === 0) return;
    setError(null);
    const failure = await suggestChapterTitles({ ai, words, backendUrl }, timelineMarkers.map((m) => m.time), duration, (titles) =>
      setSuggestions(
        timelineMarkers.flatMap((marker, i) => (titles[i] ? [{ markerId: marker.id, time: marker.time, title: titles[i] }] : [])),
      ),
    );
    if (failure) setError(failure);
  };

  const useAll = () => {
    const closeGroup = editor.beginHistoryGroup();
    try {
      for (const { markerId, title } of suggestions ?? []) editor.updateTimelineMarker(markerId, { label: title });
    } finally {
      closeGroup();
    }
    setSuggestions(null);
  };

  return (
    <section className="panel-field" aria-label="Chapter title suggestions">
      <AiRunButton
        caption="Suggest chapter titles"
        tooltip="Ask the AI model for a title for each chapter, from what is said in it"
        disabledBecause={hasWords ? null : NO_WORDS}
        onClick={() => void suggest()}
      />
      <AiErrorBox error={error} onRetry={() => void suggest()} />
      {suggestions && (
        <>
          {suggestions.length === 0 ? (
            <p className="muted">Nothing is said in any chapter, so there is nothing to title.</p>
          ) : (
            <ul className="panel-list" aria-label="Suggested chapter titles">
              {suggestions.map((s) => (
                <li key={s.markerId} className="panel-list-item">
                  <span className="mono">{s.time.toFixed(2)}s</span>
                  <span className="grow">{s.title}</span>
                </li>
              ))}
            </ul>
          )}
          <div className="ai-result-buttons">
            {suggestions.length > 0 && (
              <button type="button" className="button-primary" title="Give each marker its suggested title" onClick={useAll}>
                Use these titles
              </button>
            )}
            <button type="button" className="button-secondary" title="Keep the markers' titles as they are" onClick={() => setSuggestions(null)}>
              Dismiss
            </button>
          </div>
        </>
      )}
    </section>
  );
}

/** The markers panel with the chapter title suggestions under its list. */
export function MarkersPanelWithTitles(props: PanelProps) {
  return <MarkersPanel {...props} chapterTitles={<ChapterTitleSuggestions />} />;
}
