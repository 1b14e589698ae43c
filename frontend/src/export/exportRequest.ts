import type { EditorState, KeepSegment } from "../core/documentModel";
import { sortedByTime } from "../core/markers";
import { ZONE_KIND_TABLE, zoneValue, type ZoneListName } from "../core/zoneKinds";
import type { DialogFilter } from "../platform/hostTransport";
import { isVideoFormat, type ExportFormat } from "../platform/mediaKinds";
import type { ServiceModels } from "../platform/serviceClient";
import { formatFilterName } from "./exportFormats";
import { effectiveOptions, hasPicture, type ExportOptions, type LoudnessPreset } from "./exportOptions";

/** The path with everything from its last dot replaced by `suffix` + "." + extension. */
export function siblingPath(path: string, suffix: string, extension: string): string {
  const dot = path.lastIndexOf(".");
  return `${dot >= 0 ? path.slice(0, dot) : path}${suffix}.${extension}`;
}

/** Integrated loudness, in LUFS, of each preset for stereo output; the service lowers the podcast level for mono. */
const PRESET_LUFS: Record<LoudnessPreset, number> = { podcast: -16, streaming: -14, broadcast: -23 };

/** Every export's save dialog is one kind: it starts in the folder the last export went to, whatever the format. */
export const EXPORT_DIALOG = "export";

export interface ExportDialog {
  defaultPath: string;
  filters: DialogFilter[];
  kind: string;
}

/** What the save dialog proposes for an export; video containers propose .mp4 and sound formats their own ending. */
export function exportSaveDialog(mediaPath: string, format: ExportFormat): ExportDialog {
  return {
    defaultPath: siblingPath(mediaPath, "_edited", isVideoFormat(format) ? "mp4" : format),
    filters: [{ name: formatFilterName(format), extensions: [format] }],
    kind: EXPORT_DIALOG,
  };
}

type Document = Pick<
  EditorState,
  | "videoPath"
  | "words"
  | ZoneListName
  | "globalGainDb"
  | "additionalClips"
  | "backgroundMusic"
  | "timelineMarkers"
  | "tracks"
> & {
  /** Only an open media file is exported. */
  videoPath: string;
};

const span = ({ start, end }: { start: number; end: number }) => ({ start, end });

/** The zones the service takes as zones, each kind under its own member; lists with nothing are left out. */
function zoneMembers(state: Document) {
  return Object.fromEntries(
    ZONE_KIND_TABLE.flatMap(({ kind, list, exportList, value }) => {
      const zones = state[list];
      if (!exportList || zones.length === 0) return [];
      return [[exportList, zones.map((zone) => ({ ...span(zone), ...(value && { [value.exportName]: zoneValue(kind, zone) }) }))]];
    }),
  );
}

/** The markers, in source time: the service places them on the output's own time line, as it does captions. */
function chapterMembers(state: Document) {
  return state.timelineMarkers.length > 0
    ? { chapters: sortedByTime(state.timelineMarkers).map((marker) => ({ start: marker.time, title: marker.label })) }
    : {};
}

/**
 * The body of the export request. Optional members are left out rather than sent empty,
 * and members appear in the order the service documents them.
 */
export function exportRequestBody(
  state: Document,
  chosen: ExportOptions,
  outputPath: string,
  keepSegments: KeepSegment[],
  deletedIndices: number[],
): ServiceModels["ExportRequest"] {
  const options = effectiveOptions(chosen);
  const withCaptions = options.captions !== "none";
  return {
    input_path: state.videoPath,
    output_path: outputPath,
    keep_segments: keepSegments.map(span),
    ...zoneMembers(state),
    global_gain_db: state.globalGainDb,
    ...(withCaptions && { words: state.words, deleted_indices: deletedIndices }),
    mode: options.mode,
    resolution: options.resolution,
    format: options.format,
    enhanceAudio: options.enhanceAudio,
    normalize_loudness: options.normalizeAudio,
    normalize_target_lufs: PRESET_LUFS[options.loudnessPreset],
    ...(options.normalizeAudio && { loudness_preset: options.loudnessPreset }),
    ...(options.format === "mp3" && options.mp3Rate !== "vbr" && { mp3_bitrate_kbps: options.mp3Rate }),
    ...(options.title.trim() && { title: options.title.trim() }),
    ...(options.artist.trim() && { artist: options.artist.trim() }),
    ...(options.coverImage && { cover_image: options.coverImage }),
    captions: options.captions,
    ...(withCaptions && options.captionSpeakers && { caption_speakers: true }),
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
    ...chapterMembers(state),
    // A file per voice is for a mix of tracks, in a sound format.
    ...(options.perVoice && state.tracks && !hasPicture(options.format) && { per_voice: true }),
  };
}

export type TimelineFormat = "otio" | "xmeml" | "fcpxml" | "edl";

const TIMELINE_FILES: Record<TimelineFormat, DialogFilter> = {
  otio: { name: "OpenTimelineIO", extensions: ["otio"] },
  xmeml: { name: "Final Cut Pro XML", extensions: ["xml"] },
  fcpxml: { name: "FCPXML", extensions: ["fcpxml"] },
  edl: { name: "CMX 3600 EDL", extensions: ["edl"] },
};

/** What the save dialog proposes for a timeline hand-off. */
export function timelineSaveDialog(mediaPath: string, format: TimelineFormat): ExportDialog {
  const filter = TIMELINE_FILES[format];
  return { defaultPath: siblingPath(mediaPath, "_edit", filter.extensions[0]), filters: [filter], kind: EXPORT_DIALOG };
}

/** The edit as a timeline an editing suite opens: kept spans, zones, markers, clips and music, pointing at the media. */
export function timelineRequestBody(
  state: Document,
  format: TimelineFormat,
  outputPath: string,
  keepSegments: KeepSegment[],
): ServiceModels["TimelineRequest"] {
  return {
    input_path: state.videoPath,
    output_path: outputPath,
    format,
    keep_segments: keepSegments.map(span),
    ...zoneMembers(state),
    ...chapterMembers(state),
    ...(state.additionalClips.length > 0 && { additional_clips: state.additionalClips.map((clip) => clip.path) }),
    ...(state.backgroundMusic && { background_music: state.backgroundMusic }),
  };
}
