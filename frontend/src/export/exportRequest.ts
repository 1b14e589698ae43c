import type { EditorState, KeepSegment } from "../core/documentModel";
import { sortedByTime } from "../core/markers";
import type { DialogFilter } from "../shell/hostTransport";

export type ExportMode = "fast" | "reencode";
export type Resolution = "720p" | "1080p" | "4k";
export type ExportFormat = "mp4" | "mov" | "webm" | "wav";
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
  normalizeAudio: boolean;
  normalizeTarget: number;
  zoom: ExportZoom;
  removeBackground: boolean;
  backgroundReplacement: BackgroundReplacement;
  backgroundReplacementValue: string;
}

const AUDIO_EXTENSIONS = new Set(["wav", "mp3", "flac", "m4a", "ogg", "aac", "wma"]);

/** Media counts as audio by the extension after its last dot. */
export function isAudioMedia(path: string | null): boolean {
  if (!path) return false;
  const dot = path.lastIndexOf(".");
  return dot >= 0 && AUDIO_EXTENSIONS.has(path.slice(dot + 1).toLowerCase());
}

/** The options a freshly opened panel starts with for this media. */
export function defaultExportOptions(mediaPath: string | null): ExportOptions {
  const audio = isAudioMedia(mediaPath);
  return {
    mode: audio ? "reencode" : "fast",
    resolution: "1080p",
    format: audio ? "wav" : "mp4",
    enhanceAudio: false,
    captions: "none",
    normalizeAudio: false,
    normalizeTarget: -14,
    zoom: { enabled: false, zoomFactor: 1.25, panX: 0, panY: 0 },
    removeBackground: false,
    backgroundReplacement: "blur",
    backgroundReplacementValue: "",
  };
}

/** The path with everything from its last dot replaced by `suffix` + "." + extension. */
export function siblingPath(path: string, suffix: string, extension: string): string {
  const dot = path.lastIndexOf(".");
  return `${dot >= 0 ? path.slice(0, dot) : path}${suffix}.${extension}`;
}

const FORMAT_FILTER_NAMES: Record<string, string> = { mp4: "MP4", mov: "MOV", webm: "WebM", wav: "WAV Audio" };

/** What the save dialog proposes for a video export. */
export function exportSaveDialog(mediaPath: string, format: ExportFormat): { defaultPath: string; filters: DialogFilter[] } {
  return {
    defaultPath: siblingPath(mediaPath, "_edited", format === "wav" ? "wav" : "mp4"),
    filters: [{ name: FORMAT_FILTER_NAMES[format] ?? "File", extensions: [format] }],
  };
}

type Document = Pick<
  EditorState,
  | "videoPath"
  | "words"
  | "muteRanges"
  | "gainRanges"
  | "speedRanges"
  | "globalGainDb"
  | "additionalClips"
  | "backgroundMusic"
  | "timelineMarkers"
>;

const span = ({ start, end }: { start: number; end: number }) => ({ start, end });

/**
 * The body of the export request. Optional members are left out rather than sent empty,
 * and members appear in the order the service documents them.
 */
export function exportRequestBody(
  state: Document,
  options: ExportOptions,
  outputPath: string,
  keepSegments: KeepSegment[],
  deletedIndices: number[],
): Record<string, unknown> {
  const withCaptions = options.captions !== "none";
  return {
    input_path: state.videoPath,
    output_path: outputPath,
    keep_segments: keepSegments.map(span),
    ...(state.muteRanges.length > 0 && { mute_ranges: state.muteRanges.map(span) }),
    ...(state.gainRanges.length > 0 && {
      gain_ranges: state.gainRanges.map((range) => ({ ...span(range), gain_db: range.gainDb })),
    }),
    ...(state.speedRanges.length > 0 && {
      speed_ranges: state.speedRanges.map((range) => ({ ...span(range), speed: range.speed })),
    }),
    global_gain_db: state.globalGainDb,
    ...(withCaptions && { words: state.words, deleted_indices: deletedIndices }),
    mode: options.mode,
    resolution: options.resolution,
    format: options.format,
    enhanceAudio: options.enhanceAudio,
    normalize_loudness: options.normalizeAudio,
    normalize_target_lufs: options.normalizeTarget,
    captions: options.captions,
    ...(options.zoom.enabled && {
      zoom: { enabled: true, zoomFactor: options.zoom.zoomFactor, panX: options.zoom.panX, panY: options.zoom.panY },
    }),
    ...(state.additionalClips.length > 0 && { additional_clips: state.additionalClips.map((clip) => clip.path) }),
    ...(state.backgroundMusic && { background_music: state.backgroundMusic }),
    ...(options.removeBackground && {
      remove_background: true,
      background_replacement: options.backgroundReplacement || "blur",
      background_replacement_value: options.backgroundReplacementValue || "",
    }),
    // In source time: the service places them on the output's own time line, as it does captions.
    ...(state.timelineMarkers.length > 0 && {
      chapters: sortedByTime(state.timelineMarkers).map((marker) => ({ start: marker.time, title: marker.label })),
    }),
  };
}
