import type { ExportFormat } from "../platform/mediaKinds";
import { exportFormatValues } from "../platform/serviceSchema";

/**
 * Each export format's names for people: in the format choice, and on the save dialog's filter.
 * The formats themselves are the engine's; one it adds fails the type check here until it is named.
 */
const FORMAT_NAMES: Record<ExportFormat, { choice: string; filter: string; written: string }> = {
  mp4: { choice: "MP4 (H.264)", filter: "MP4", written: "Video" },
  mov: { choice: "MOV (QuickTime)", filter: "MOV", written: "Video" },
  webm: { choice: "WebM (VP9)", filter: "WebM", written: "Video" },
  wav: { choice: "WAV (Uncompressed)", filter: "WAV Audio", written: "WAV" },
  mp3: { choice: "MP3 (podcast audio)", filter: "MP3 Audio", written: "MP3" },
  m4a: { choice: "M4A (AAC audio)", filter: "M4A Audio", written: "M4A" },
  flac: { choice: "FLAC (lossless audio)", filter: "FLAC Audio", written: "FLAC" },
  opus: { choice: "Opus (compact audio)", filter: "Opus Audio", written: "Opus" },
};

/** The format choice's options, in the engine's order; every source can be written to any of them. */
export const FORMAT_CHOICES: readonly (readonly [ExportFormat, string])[] = exportFormatValues.map((format) => [format, FORMAT_NAMES[format].choice]);

export const formatFilterName = (format: ExportFormat): string => FORMAT_NAMES[format].filter;

/** The export button's name, saying what it writes: "Export MP3", or "Export Video" for any video container. */
export const exportButtonLabel = (format: ExportFormat): string => `Export ${FORMAT_NAMES[format].written}`;
