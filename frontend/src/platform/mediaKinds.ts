import type { ServiceModels } from "./serviceClient";
import { audioExportFormatValues, audioExtensionValues, exportFormatValues, videoExtensionValues } from "./serviceSchema";

// Which media files and export formats hold sound only, as the engine says: read from the
// service's schema, so the interface keeps no list of its own that could fall behind.

export type ExportFormat = ServiceModels["ExportFormat"];
export type VideoFormat = Exclude<ExportFormat, ServiceModels["AudioExportFormat"]>;

const AUDIO_FORMATS: ReadonlySet<ExportFormat> = new Set(audioExportFormatValues);

export const isVideoFormat = (format: ExportFormat): format is VideoFormat => !AUDIO_FORMATS.has(format);

/** The export formats that hold a picture, in the engine's order. */
export const VIDEO_FORMATS: readonly VideoFormat[] = exportFormatValues.filter(isVideoFormat);

/** File endings, without the dot. */
export const AUDIO_EXTENSIONS: readonly string[] = audioExtensionValues;
export const VIDEO_EXTENSIONS: readonly string[] = videoExtensionValues;

const AUDIO = new Set(AUDIO_EXTENSIONS);

/** Media counts as audio by the extension after its last dot. */
export function isAudioMedia(path: string | null): boolean {
  if (!path) return false;
  const dot = path.lastIndexOf(".");
  return dot >= 0 && AUDIO.has(path.slice(dot + 1).toLowerCase());
}
