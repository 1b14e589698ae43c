import { ArrowLeftRight } from "lucide-react";
import { useEditor, useEditorStore } from "../core/editorContext";
import type { HostBridge } from "../platform/hostBridge";
import type { TimelineFormat } from "./exportRequest";
import { runTimelineExport } from "./exportRun";
import { FileExportSection } from "./FileExportSection";

const FORMATS = [
  ["xmeml", "Final Cut Pro XML (.xml) — Premiere, Resolve"],
  ["fcpxml", "FCPXML (.fcpxml) — Final Cut Pro"],
  ["otio", "OpenTimelineIO (.otio)"],
  ["edl", "CMX 3600 EDL (.edl)"],
] as const satisfies readonly (readonly [TimelineFormat, string])[];

interface Props {
  host: Pick<HostBridge, "saveFile" | "writeFile">;
  onError(message: string): void;
}

/** "Export Timeline": the edit itself, for finishing in an editing suite, pointing at the original media. */
export function TimelineExportSection({ host, onError }: Props) {
  const store = useEditorStore();
  const hasMedia = useEditor((s) => s.videoPath !== null);
  return (
    <FileExportSection<TimelineFormat>
      className="export-timeline"
      icon={<ArrowLeftRight size={16} />}
      title="Export Timeline"
      note="Hand the edit to an editing suite: kept spans, zones, markers, clips and music, on the original media."
      formatLabel="Timeline format"
      formats={FORMATS}
      initial="xmeml"
      buttonLabel="Export Timeline"
      buttonTitle={hasMedia ? "Write the edit as a timeline file" : "Load a video or audio file first"}
      enabled={hasMedia}
      run={(format, onStart) => runTimelineExport({ store, host }, format, onStart)}
      onError={onError}
    />
  );
}
