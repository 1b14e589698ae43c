import { useState } from "react";
import { useEditor, useEditorStore } from "../shell/editorContext";
import type { HostBridge } from "../shell/hostBridge";
import { Choice } from "../tools/controls";
import { runTranscriptExport } from "./exportRun";
import type { TranscriptFormat } from "./transcriptText";

const FORMATS = [
  ["txt", "Plain Text (.txt)"],
  ["srt", "Subtitles (.srt)"],
] as const satisfies readonly (readonly [TranscriptFormat, string])[];

interface Props {
  host: Pick<HostBridge, "saveFile" | "writeFile">;
  /** Shows a failure in the export panel's error box. */
  onError(message: string): void;
}

/** "Export Transcript Only": the kept words as plain text or SRT, written through the host. */
export function TranscriptExportSection({ host, onError }: Props) {
  const store = useEditorStore();
  const hasWords = useEditor((s) => s.words.length > 0);
  const [format, setFormat] = useState<TranscriptFormat>("txt");
  const [running, setRunning] = useState(false);

  const exportTranscript = async () => {
    const failure = await runTranscriptExport({ store, host }, format, () => setRunning(true));
    setRunning(false);
    if (failure) onError(failure);
  };

  return (
    <section className="panel-field export-transcript">
      <h4>
        <span aria-hidden="true">≡ </span>Export Transcript Only
      </h4>
      <p className="panel-note">Export the edited transcript as plain text or SRT without rendering video.</p>
      <Choice<TranscriptFormat> label="Transcript format" title="Transcript format" value={format} options={FORMATS} onChange={setFormat} />
      <button
        type="button"
        className="button-secondary"
        aria-label="Export"
        disabled={running || !hasWords}
        title={hasWords ? "Export just the transcript text or subtitles without the video" : "Transcribe a file first"}
        onClick={() => void exportTranscript()}
      >
        {running ? <span className="spinner" /> : <span aria-hidden="true">⬇ </span>}
        Export
      </button>
    </section>
  );
}
