import { INITIAL_FIELDS, DOCUMENT_FIELDS, type EditorDocument, type SchemaFields } from "./documentSchema";
import type { SoundLevels } from "./wordCut";

export type {
  AdditionalClip,
  BackgroundMusic,
  Chapter,
  CutRange,
  GainRange,
  KeepSegment,
  MuteRange,
  SilenceRange,
  SilenceTrimGroup,
  SilenceTrimSettings,
  SpeedRange,
  TimelineMarker,
  ZoomConfig,
} from "./documentRecords";
export { DEFAULT_MARKER_COLOR, DEFAULT_MARKER_LABEL, INITIAL_ZOOM_CONFIG, newBackgroundMusic } from "./documentRecords";
export type { EditorDocument } from "./documentSchema";
export type { TimeRange, ZoneKind } from "./zoneKinds";
export { mediaUrl } from "./mediaAddress";

/** The running editor's own state: playback, selection, progress and settings. */
export interface TransientState {
  projectFilePath: string | null;
  /** When the project was first saved, kept through every later save; null until then. */
  createdAt: string | null;
  currentTime: number;
  duration: number;
  isPlaying: boolean;
  selectedWordIndices: number[];
  hoveredWordIndex: number | null;
  isTranscribing: boolean;
  transcriptionProgress: number;
  transcriptionStatus: string;
  isExporting: boolean;
  exportProgress: number;
  /** Where the export waits for others to end, 1 when it goes next; null while it runs. */
  exportPlaceInLine: number | null;
  backendUrl: string;
  zonePreviewPaddingSeconds: number;
  /** The open media's sound levels once the timeline has them; word cuts place joints by them. */
  waveform: SoundLevels | null;
}

/** The document's fields (with the mark points, which the autosave keeps) and the transient state. */
export type EditorState = SchemaFields & TransientState;

export function documentOf(state: EditorState): EditorDocument {
  const document = {} as Record<keyof EditorDocument, unknown>;
  for (const field of DOCUMENT_FIELDS) document[field] = state[field];
  return document as EditorDocument;
}

export function documentChanged(before: EditorDocument, after: EditorDocument): boolean {
  return DOCUMENT_FIELDS.some((field) => !Object.is(before[field], after[field]));
}

/** The state of an editor with nothing open; only the address and the padding carry over. */
export function initialState(backendUrl: string, zonePreviewPaddingSeconds: number): EditorState {
  return {
    ...INITIAL_FIELDS,
    projectFilePath: null,
    createdAt: null,
    currentTime: 0,
    duration: 0,
    isPlaying: false,
    selectedWordIndices: [],
    hoveredWordIndex: null,
    isTranscribing: false,
    transcriptionProgress: 0,
    transcriptionStatus: "",
    isExporting: false,
    exportProgress: 0,
    exportPlaceInLine: null,
    backendUrl,
    zonePreviewPaddingSeconds,
    waveform: null,
  };
}
