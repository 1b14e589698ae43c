import type { ZoneRecord } from "./zoneKinds";

export type CutRange = ZoneRecord<"cut">;
export type MuteRange = ZoneRecord<"mute">;
export type GainRange = ZoneRecord<"gain">;
export type SpeedRange = ZoneRecord<"speed">;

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

/** How a track's place against the first was had: as the user gave it, from the sound the tracks share, or as a shared start. */
export type TrackPlacement = "given" | "shared start" | "matched sound";

/** One voice of a recording made of several tracks; the editor plays, edits and exports their mix. */
export interface RecordedTrack {
  path: string;
  /** Whose voice it is: the speaker its words are given. */
  speaker: string;
  /** Seconds after the first track's start at which this one's own start plays. */
  offset: number;
  placedBy: TrackPlacement;
  gainDb: number;
  muted: boolean;
  /** The channel holding this voice in a file with one voice per channel; null takes them all. */
  channel: number | null;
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
