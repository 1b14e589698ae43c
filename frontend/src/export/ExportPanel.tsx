import { useState } from "react";
import type { PanelProps } from "../ui/panels";
import { useEditor, useEditorStore } from "../core/editorContext";
import { isAudioMedia } from "../platform/mediaKinds";
import { PanelTitle } from "../ui/controls";
import { FailureNote } from "../ui/FailureNote";
import type { Notice } from "../ui/messages";
import { defaultExportOptions, type ExportOptions } from "./exportRequest";
import { runVideoExport, type ExportedFile } from "./exportRun";
import { ExportFinished } from "./ExportFinished";
import { exportStatusText, fastModeText } from "./exportSummary";
import { useCopyDecision } from "./useCopyDecision";
import { ExportOptionsForm } from "./ExportOptionsForm";
import { TimelineExportSection } from "./TimelineExportSection";
import { TranscriptExportSection } from "./TranscriptExportSection";

/** The export panel: output options, the video export through the service, and the transcript-only export. */
export function ExportPanel({ host }: PanelProps) {
  const store = useEditorStore();
  const videoPath = useEditor((s) => s.videoPath);
  const isExporting = useEditor((s) => s.isExporting);
  const exportProgress = useEditor((s) => s.exportProgress);
  const placeInLine = useEditor((s) => s.exportPlaceInLine);
  const [options, setOptions] = useState<ExportOptions>(() => defaultExportOptions(store.getState().videoPath));
  const [error, setError] = useState<Pick<Notice, "text" | "details"> | null>(null);
  const [finished, setFinished] = useState<ExportedFile | null>(null);
  const decision = useCopyDecision(options);
  const change = (changes: Partial<ExportOptions>) => setOptions((current) => ({ ...current, ...changes }));
  const showError = (text: string) => setError({ text });

  const exportVideo = async () => {
    const outcome = await runVideoExport({ store, host }, options, () => {
      setError(null);
      setFinished(null);
    });
    if (outcome?.ok) setFinished(outcome.file);
    else if (outcome) setError(outcome.notice);
  };

  return (
    <div className="panel-stack">
      <PanelTitle title="Export Video" />
      <ExportOptionsForm options={options} change={change} audio={isAudioMedia(videoPath)} host={host} />
      <TranscriptExportSection host={host} onError={showError} />
      <TimelineExportSection host={host} onError={showError} />
      <button
        type="button"
        className="button-primary panel-wide"
        disabled={isExporting || !videoPath}
        title={videoPath ? "Start export with current settings" : "Load a video or audio file first"}
        onClick={() => void exportVideo()}
      >
        Export Video
      </button>
      {isExporting && (
        <div role="status">
          <div className="panel-row">
            <span>
              <span className="spinner" /> {exportStatusText(placeInLine)}
            </span>
            <span className="panel-readout">{Math.round(exportProgress)}%</span>
          </div>
          <div className="panel-progress">
            <div style={{ width: `${exportProgress}%` }} />
          </div>
          <p className="muted">Export in progress...</p>
        </div>
      )}
      {finished && !isExporting && <ExportFinished file={finished} host={host} />}
      {error && <FailureNote notice={error} />}
      {options.mode === "fast" && (
        <p className={decision && !decision.streamCopy ? "panel-notice" : "muted"}>{fastModeText(decision)}</p>
      )}
    </div>
  );
}
