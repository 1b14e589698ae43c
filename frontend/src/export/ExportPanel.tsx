import { useState } from "react";
import type { PanelProps } from "../ui/panels";
import { useEditor, useEditorStore } from "../core/editorContext";
import { PanelTitle } from "../ui/controls";
import { defaultExportOptions, isAudioMedia, type ExportOptions } from "./exportRequest";
import { runVideoExport } from "./exportRun";
import { ExportOptionsForm } from "./ExportOptionsForm";
import { TimelineExportSection } from "./TimelineExportSection";
import { TranscriptExportSection } from "./TranscriptExportSection";

/** The export panel: output options, the video export through the service, and the transcript-only export. */
export function ExportPanel({ host }: PanelProps) {
  const store = useEditorStore();
  const videoPath = useEditor((s) => s.videoPath);
  const isExporting = useEditor((s) => s.isExporting);
  const exportProgress = useEditor((s) => s.exportProgress);
  const hasCuts = useEditor((s) => s.cutRanges.length > 0);
  const [options, setOptions] = useState<ExportOptions>(() => defaultExportOptions(store.getState().videoPath));
  const [error, setError] = useState<string | null>(null);
  const change = (changes: Partial<ExportOptions>) => setOptions((current) => ({ ...current, ...changes }));

  const exportVideo = async () => {
    const failure = await runVideoExport({ store, host }, options, () => setError(null));
    if (failure) setError(failure);
  };

  return (
    <div className="panel-stack">
      <PanelTitle title="Export Video" />
      <ExportOptionsForm options={options} change={change} audio={isAudioMedia(videoPath)} host={host} />
      <TranscriptExportSection host={host} onError={setError} />
      <TimelineExportSection host={host} onError={setError} />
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
              <span className="spinner" /> Exporting...
            </span>
            <span className="panel-readout">{Math.round(exportProgress)}%</span>
          </div>
          <div className="panel-progress">
            <div style={{ width: `${exportProgress}%` }} />
          </div>
          <p className="muted">Export in progress...</p>
        </div>
      )}
      {error && (
        <div className="panel-error" role="alert">
          {error}
        </div>
      )}
      {options.mode === "fast" &&
        (hasCuts ? (
          <p className="panel-notice">
            Word-level cuts require re-encoding for frame-accurate output. Export will automatically use re-encode mode.
            This takes longer but ensures your cuts are precise.
          </p>
        ) : (
          <p className="muted">Fast mode uses stream copy — no quality loss, exports in seconds.</p>
        ))}
    </div>
  );
}
