import { FileText } from "lucide-react";
import { useEditor, useEditorStore } from "../core/editorContext";
import type { HostBridge } from "../platform/hostBridge";
import { runTranscriptExport } from "./exportRun";
import { FileExportSection } from "./FileExportSection";
import type { TranscriptFormat } from "./transcriptText";

const FORMATS = [
  ["txt", "Plain Text (.txt)"],
  ["srt", "Subtitles (.srt)"],
] as const satisfies readonly (readonly [TranscriptFormat, string])[];

interface Props {
  host: Pick<HostBridge, "saveFile" | "writeFile">;
  onError(message: string): void;
}

/** "Export Transcript Only": the kept words as plain text or SRT, written through the host. */
export function TranscriptExportSection({ host, onError }: Props) {
  const store = useEditorStore();
  const hasWords = useEditor((s) => s.words.length > 0);
  return (
    <FileExportSection<TranscriptFormat>
      className="export-transcript"
      icon={<FileText size={16} />}
      title="Export Transcript Only"
      note="Export the edited transcript as plain text or SRT without rendering video."
      formatLabel="Transcript format"
      formats={FORMATS}
      initial="txt"
      buttonLabel="Export"
      buttonTitle={hasWords ? "Export just the transcript text or subtitles without the video" : "Transcribe a file first"}
      enabled={hasWords}
      run={(format, onStart) => runTranscriptExport({ store, host }, format, onStart)}
      onError={onError}
    />
  );
}
