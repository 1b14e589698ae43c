import type { ExportFormat } from "../platform/mediaKinds";
import { exportFormatValues } from "../platform/serviceSchema";

/**
 * Each export format's names for people: in the format choice, and on the save dialog's filter.
 * The formats themselves are the engine's; one it adds fails the type check here until it is named.
 */
const FORMAT_NAMES: Record<ExportFormat, { choice: string; filter: string }> = {
  mp4: { choice: "MP4 (H.264)", filter: "MP4" },
  mov: { choice: "MOV (QuickTime)", filter: "MOV" },
  webm: { choice: "WebM (VP9)", filter: "WebM" },
  wav: { choice: "WAV (Uncompressed)", filter: "WAV Audio" },
  mp3: { choice: "MP3 (podcast audio)", filter: "MP3 Audio" },
  m4a: { choice: "M4A (AAC audio)", filter: "M4A Audio" },
  flac: { choice: "FLAC (lossless audio)", filter: "FLAC Audio" },
  opus: { choice: "Opus (compact audio)", filter: "Opus Audio" },
};

/** The format choice's options, in the engine's order; uncompressed WAV is offered for audio media only. */
export const formatChoices = (audio: boolean): (readonly [ExportFormat, string])[] =>
  exportFormatValues.filter((format) => audio || format !== "wav").map((format) => [format, FORMAT_NAMES[format].choice] as const);

export const formatFilterName = (format: ExportFormat): string => FORMAT_NAMES[format].filter;
