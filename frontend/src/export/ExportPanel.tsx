import { useState } from "react";
import type { PanelProps } from "../ui/panels";
import { useEditor, useEditorStore } from "../core/editorContext";
import { isSoundOnly, pictureSize } from "../core/mediaPicture";
import { PanelTitle } from "../ui/controls";
import { FailureNote } from "../ui/FailureNote";
import type { Notice } from "../ui/messages";
import { exportButtonLabel } from "./exportFormats";
import { defaultExportOptions, hasPicture, type ExportOptions } from "./exportOptions";
import { runVideoExport, type ExportedFile } from "./exportRun";
import { ExportFinished } from "./ExportFinished";
import { exportStatusText, fastModeText } from "./exportSummary";
import { useCopyDecision } from "./useCopyDecision";
import { ExportOptionsForm } from "./ExportOptionsForm";
import { TimelineExportSection } from "./TimelineExportSection";
import { TranscriptExportSection } from "./TranscriptExportSection";

/**
 * The export panel: output options, the media export through the service, and the transcript-only
 * export. Other media, or a probe that finds the media to be of another kind, starts it afresh with
 * the options for that media.
 */
export function ExportPanel(props: PanelProps) {
  const videoPath = useEditor((s) => s.videoPath);
  const soundOnly = useEditor(isSoundOnly);
  return <MediaExportPanel key={`${soundOnly}:${videoPath}`} {...props} />;
}

function MediaExportPanel({ host }: PanelProps) {
  const store = useEditorStore();
  const videoPath = useEditor((s) => s.videoPath);
  const mediaPicture = useEditor((s) => s.mediaPicture);
  const media = { videoPath, mediaPicture };
  const isExporting = useEditor((s) => s.isExporting);
  const exportProgress = useEditor((s) => s.exportProgress);
  const placeInLine = useEditor((s) => s.exportPlaceInLine);
  const [options, setOptions] = useState<ExportOptions>(() => defaultExportOptions(store.getState().videoPath, isSoundOnly(store.getState())));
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
      <PanelTitle title={hasPicture(options.format) ? "Export Video" : "Export Audio"} />
      <ExportOptionsForm options={options} change={change} picture={isSoundOnly(media) ? null : pictureSize(media)} host={host} />
      <TranscriptExportSection host={host} onError={showError} />
      <TimelineExportSection host={host} onError={showError} />
      <button
        type="button"
        className="button-primary panel-wide"
        disabled={isExporting || !videoPath}
        title={videoPath ? "Start export with current settings" : "Load a video or audio file first"}
        onClick={() => void exportVideo()}
      >
        {exportButtonLabel(options.format)}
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
