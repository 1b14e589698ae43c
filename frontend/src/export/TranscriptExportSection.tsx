import { FileText } from "lucide-react";
import { useMemo, useState } from "react";
import { useEditor, useEditorStore } from "../core/editorContext";
import type { HostBridge } from "../platform/hostBridge";
import { Check } from "../ui/controls";
import { runTranscriptExport } from "./exportRun";
import { FileExportSection } from "./FileExportSection";
import type { TranscriptFormat } from "./transcriptText";

const FORMATS = [
  ["txt", "Plain Text (.txt)"],
  ["srt", "Subtitles (.srt)"],
  ["vtt", "Web Subtitles (.vtt)"],
] as const satisfies readonly (readonly [TranscriptFormat, string])[];

interface Props {
  host: Pick<HostBridge, "saveFile" | "writeFile">;
  onError(message: string): void;
}

/** "Export Transcript Only": the kept words as text or subtitles, with the speakers' names when there are any. */
export function TranscriptExportSection({ host, onError }: Props) {
  const store = useEditorStore();
  const words = useEditor((s) => s.words);
  const hasWords = words.length > 0;
  // Looked for once per transcript, not on every tick of the playhead.
  const hasSpeakers = useMemo(() => words.some((word) => word.speaker != null), [words]);
  const [speakers, setSpeakers] = useState(true);
  const named = hasSpeakers && speakers;
  return (
    <FileExportSection<TranscriptFormat>
      className="export-transcript"
      icon={<FileText size={16} />}
      title="Export Transcript Only"
      note="Export the edited transcript as plain text or subtitles without rendering video."
      formatLabel="Transcript format"
      formats={FORMATS}
      initial="txt"
      buttonLabel="Export"
      buttonTitle={hasWords ? "Export just the transcript text or subtitles without the video" : "Transcribe a file first"}
      enabled={hasWords}
      run={(format, onStart) => runTranscriptExport({ store, host }, format, named, onStart)}
      onError={onError}
    >
      {hasSpeakers && (
        <Check
          label="Speaker names"
          title="Start each speaker's turn with their name; subtitles for the web mark each line with its speaker"
          checked={speakers}
          onChange={setSpeakers}
        />
      )}
    </FileExportSection>
  );
}
