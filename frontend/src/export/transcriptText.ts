import type { EditorState, KeepSegment } from "../core/documentModel";
import type { ServiceModels } from "../platform/serviceClient";
import { EXPORT_DIALOG, siblingPath, type ExportDialog } from "./exportRequest";

/** The transcript's file formats; the service writes each one, as it writes the export's captions. */
export type TranscriptFormat = ServiceModels["TranscriptRequest"]["format"];

const FILTERS: Record<TranscriptFormat, string> = { txt: "Text File", srt: "SRT Subtitles", vtt: "WebVTT Subtitles" };

/** What the save dialog proposes for a transcript export. */
export function transcriptSaveDialog(mediaPath: string, format: TranscriptFormat): ExportDialog {
  return {
    defaultPath: siblingPath(mediaPath, "_transcript", format),
    filters: [{ name: FILTERS[format], extensions: [format] }],
    kind: EXPORT_DIALOG,
  };
}

/**
 * The body that asks the service for the edited transcript's text: the words with their speakers,
 * those the cuts delete, and the kept time at its speeds, where subtitles are timed.
 */
export function transcriptRequestBody(
  state: Pick<EditorState, "words" | "speedRanges">,
  format: TranscriptFormat,
  speakers: boolean,
  keepSegments: readonly KeepSegment[],
  deletedIndices: number[],
): ServiceModels["TranscriptRequest"] {
  return {
    format,
    words: state.words.map(({ word, start, end, speaker }) => (speaker != null ? { word, start, end, speaker } : { word, start, end })),
    deleted_indices: deletedIndices,
    keep_segments: keepSegments.map(({ start, end }) => ({ start, end })),
    speed_ranges: state.speedRanges.map(({ start, end, speed }) => ({ start, end, speed })),
    speakers,
  };
}
