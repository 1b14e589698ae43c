import { isVideoFormat, type ExportFormat } from "../platform/mediaKinds";
import type { ServiceModels } from "../platform/serviceClient";
import { exportFormatValues } from "../platform/serviceSchema";

// The export panel's options, and how they follow the format chosen: a sound format has no picture
// to size, zoom, caption or cut the background from, and is published at a podcast's loudness.

export type ExportMode = "fast" | "reencode";
/** The source's own picture size, or a named height. */
export type Resolution = NonNullable<ServiceModels["ExportRequest"]["resolution"]>;
/** A variable MP3 rate, or a constant one in kb/s. */
export type Mp3Rate = "vbr" | 128 | 192 | 256 | 320;
/** The loudness people publish at: podcasts at −16 LUFS (−19 for mono), streaming at −14, broadcast at −23. */
export type LoudnessPreset = "podcast" | "streaming" | "broadcast";
export type Captions = "none" | "burn-in" | "sidecar";
export type BackgroundReplacement = "blur" | "color" | "image";

export interface ExportZoom {
  enabled: boolean;
  zoomFactor: number;
  panX: number;
  panY: number;
}

export interface ExportOptions {
  mode: ExportMode;
  resolution: Resolution;
  format: ExportFormat;
  enhanceAudio: boolean;
  captions: Captions;
  /** Captions start each speaker's turn with the speaker's name. */
  captionSpeakers: boolean;
  normalizeAudio: boolean;
  loudnessPreset: LoudnessPreset;
  /** Whether the user set the loudness; until then it follows the format. */
  loudnessChosen: boolean;
  mp3Rate: Mp3Rate;
  /** Tags written into the file: its title, its artist and the path of its cover image. */
  title: string;
  artist: string;
  coverImage: string | null;
  zoom: ExportZoom;
  removeBackground: boolean;
  backgroundReplacement: BackgroundReplacement;
  backgroundReplacementValue: string;
  /** For a mix of tracks: a file per voice, each edited as the mix, in place of the mix. */
  perVoice: boolean;
}

/** Whether the format's options include the picture's: its size, punch-in zoom, background removal and burned-in captions. */
export const hasPicture = (format: ExportFormat): boolean => isVideoFormat(format);

/** The format a source is exported to at first: its own when it can be written, WAV for other sound, MP4 for video. */
export function initialFormat(mediaPath: string | null, soundOnly: boolean): ExportFormat {
  if (!soundOnly) return "mp4";
  const ending = mediaPath?.slice(mediaPath.lastIndexOf(".") + 1).toLowerCase();
  return exportFormatValues.find((format) => format === ending && !hasPicture(format)) ?? "wav";
}

/** The options a freshly opened panel starts with for this media. */
export function defaultExportOptions(mediaPath: string | null, soundOnly: boolean): ExportOptions {
  const format = initialFormat(mediaPath, soundOnly);
  return {
    mode: soundOnly ? "reencode" : "fast",
    resolution: "source",
    format,
    enhanceAudio: false,
    captions: "none",
    captionSpeakers: false,
    ...formatLoudness(format),
    loudnessChosen: false,
    mp3Rate: "vbr",
    title: "",
    artist: "",
    coverImage: null,
    zoom: { enabled: false, zoomFactor: 1.25, panX: 0, panY: 0 },
    removeBackground: false,
    backgroundReplacement: "blur",
    backgroundReplacementValue: "",
    perVoice: false,
  };
}

/** The loudness a format is published at until the user chooses one. */
export function formatLoudness(format: ExportFormat): { normalizeAudio: boolean; loudnessPreset: LoudnessPreset } {
  return hasPicture(format) ? { normalizeAudio: false, loudnessPreset: "streaming" } : { normalizeAudio: true, loudnessPreset: "podcast" };
}

/** The options with another format: the loudness follows it unless the user chose one. */
export function withFormat(options: ExportOptions, format: ExportFormat): ExportOptions {
  return { ...options, format, ...(!options.loudnessChosen && formatLoudness(format)) };
}

/**
 * The options an export is made with: the picture's are kept in the panel for a switch back to a
 * video format, but a sound format writes none of them.
 */
export function effectiveOptions(options: ExportOptions): ExportOptions {
  if (hasPicture(options.format)) return options;
  return {
    ...options,
    resolution: "source",
    captions: options.captions === "burn-in" ? "none" : options.captions,
    zoom: { ...options.zoom, enabled: false },
    removeBackground: false,
  };
}
