import { withServiceToken } from "../platform/serviceAccess";
import type { SoundLevels } from "./wordCut";
import type { IndexedSegment, Word } from "./transcript";

/** The processing service's base address, plain HTTP on the IPv4 loopback. */
export const DEFAULT_BACKEND_URL = "http://127.0.0.1:8000";

export interface TimeRange {
  id: string;
  start: number;
  end: number;
}

export interface CutRange extends TimeRange {
  /** The silence trim group whose pass made this cut. */
  trimGroupId?: string;
}

export type MuteRange = TimeRange;

export interface GainRange extends TimeRange {
  gainDb: number;
}

export interface SpeedRange extends TimeRange {
  speed: number;
}

export type ZoneKind = "cut" | "mute" | "gain" | "speed";

/** A pause as silence detection reported it. */
export interface SilenceRange {
  start: number;
  end: number;
  duration: number;
}

export interface SilenceTrimSettings {
  minSilenceMs: number;
  silenceDb: number;
  preBufferMs: number;
  postBufferMs: number;
}

export interface SilenceTrimGroup {
  id: string;
  sourceRanges: SilenceRange[];
  settings: SilenceTrimSettings;
  createdAt: string;
  updatedAt: string;
}

export interface TimelineMarker {
  id: string;
  time: number;
  label: string;
  color: string;
}

export interface Chapter {
  markerId: string;
  label: string;
  startTime: number;
}

export interface AdditionalClip {
  id: string;
  path: string;
  label: string;
}

export interface BackgroundMusic {
  path: string;
  volumeDb: number;
  duckingEnabled: boolean;
  duckingDb: number;
  duckingAttackMs: number;
  duckingReleaseMs: number;
}

export interface ZoomConfig {
  enabled: boolean;
  zoomFactor: number;
  panX: number;
  panY: number;
}

export interface KeepSegment {
  start: number;
  end: number;
}

export const DEFAULT_MARKER_LABEL = "Marker";
export const DEFAULT_MARKER_COLOR = "#6366f1";
export const INITIAL_ZOOM_CONFIG: ZoomConfig = { enabled: false, zoomFactor: 1, panX: 0, panY: 0 };

/** The settings a freshly picked music file starts with. */
export function newBackgroundMusic(path: string): BackgroundMusic {
  return { path, volumeDb: -10, duckingEnabled: true, duckingDb: 6, duckingAttackMs: 10, duckingReleaseMs: 200 };
}

/** What project files carry, plus the media address: the part of the state that undo restores. */
export interface EditorDocument {
  videoPath: string | null;
  videoUrl: string | null;
  exportedAudioPath: string | null;
  transcriptionModel: string | null;
  language: string;
  words: Word[];
  segments: IndexedSegment[];
  cutRanges: CutRange[];
  muteRanges: MuteRange[];
  gainRanges: GainRange[];
  speedRanges: SpeedRange[];
  globalGainDb: number;
  silenceTrimGroups: SilenceTrimGroup[];
  timelineMarkers: TimelineMarker[];
  zoomConfig: ZoomConfig;
  additionalClips: AdditionalClip[];
  backgroundMusic: BackgroundMusic | null;
}

/** The running editor's own state: playback, selection, progress and settings. */
export interface TransientState {
  projectFilePath: string | null;
  currentTime: number;
  duration: number;
  isPlaying: boolean;
  markInTime: number | null;
  markOutTime: number | null;
  selectedWordIndices: number[];
  hoveredWordIndex: number | null;
  isTranscribing: boolean;
  transcriptionProgress: number;
  transcriptionStatus: string;
  isExporting: boolean;
  exportProgress: number;
  backendUrl: string;
  zonePreviewPaddingSeconds: number;
  /** The open media's sound levels once the timeline has them; word cuts place joints by them. */
  waveform: SoundLevels | null;
}

export type EditorState = EditorDocument & TransientState;

export const DOCUMENT_FIELDS = [
  "videoPath",
  "videoUrl",
  "exportedAudioPath",
  "transcriptionModel",
  "language",
  "words",
  "segments",
  "cutRanges",
  "muteRanges",
  "gainRanges",
  "speedRanges",
  "globalGainDb",
  "silenceTrimGroups",
  "timelineMarkers",
  "zoomConfig",
  "additionalClips",
  "backgroundMusic",
] as const satisfies readonly (keyof EditorDocument)[];

export function documentOf(state: EditorState): EditorDocument {
  const document = {} as Record<keyof EditorDocument, unknown>;
  for (const field of DOCUMENT_FIELDS) document[field] = state[field];
  return document as EditorDocument;
}

export function documentChanged(before: EditorDocument, after: EditorDocument): boolean {
  return DOCUMENT_FIELDS.some((field) => !Object.is(before[field], after[field]));
}

export const INITIAL_DOCUMENT: EditorDocument = {
  videoPath: null,
  videoUrl: null,
  exportedAudioPath: null,
  transcriptionModel: null,
  language: "",
  words: [],
  segments: [],
  cutRanges: [],
  muteRanges: [],
  gainRanges: [],
  speedRanges: [],
  globalGainDb: 0,
  silenceTrimGroups: [],
  timelineMarkers: [],
  zoomConfig: INITIAL_ZOOM_CONFIG,
  additionalClips: [],
  backgroundMusic: null,
};

/** The state of an editor with nothing open; only the address and the padding carry over. */
export function initialState(backendUrl: string, zonePreviewPaddingSeconds: number): EditorState {
  return {
    ...INITIAL_DOCUMENT,
    projectFilePath: null,
    currentTime: 0,
    duration: 0,
    isPlaying: false,
    markInTime: null,
    markOutTime: null,
    selectedWordIndices: [],
    hoveredWordIndex: null,
    isTranscribing: false,
    transcriptionProgress: 0,
    transcriptionStatus: "",
    isExporting: false,
    exportProgress: 0,
    backendUrl,
    zonePreviewPaddingSeconds,
    waveform: null,
  };
}

/** The address the media element plays a source file from. */
export function mediaUrl(backendUrl: string, path: string): string {
  return withServiceToken(`${backendUrl}/file?path=${encodeURIComponent(path)}`);
}
