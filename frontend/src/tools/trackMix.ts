import { lastPathComponent } from "../core/additionalClips";
import type { RecordedTrack, TrackPlacement } from "../core/documentModel";
import { errorText, failure, ok, type Result } from "../core/result";
import { serviceClient, type ServiceModels } from "../platform/serviceClient";
import { serviceFailureReason } from "../platform/serviceErrors";

/** A track's file name without its ending: whose voice it is, until the user names it. */
export const voiceOf = (path: string): string => lastPathComponent(path).replace(/\.[^.]+$/, "") || "Speaker";

/** Fresh tracks of the files chosen together, to be placed from their sound. */
export function newTracks(paths: readonly string[]): RecordedTrack[] {
  return paths.map((path) => ({ path, speaker: voiceOf(path), offset: 0, placedBy: "shared start", gainDb: 0, muted: false, channel: null }));
}

/** A file with one voice per channel (a stereo interview), as two tracks that share its time. */
export function channelTracks(path: string): RecordedTrack[] {
  const voice = voiceOf(path);
  return [0, 1].map((channel) => ({
    path,
    speaker: `${voice} ${channel === 0 ? "left" : "right"}`,
    offset: 0,
    placedBy: "given",
    gainDb: 0,
    muted: false,
    channel,
  }));
}

/** The service's request: each track's place asked for where it is not yet known (fresh tracks: the first sets the time). */
export function mixRequest(tracks: readonly RecordedTrack[], placed: boolean): ServiceModels["MixRequest"] {
  return {
    tracks: tracks.map((track) => ({
      path: track.path,
      ...(placed && { offset: track.offset }),
      gain_db: track.gainDb,
      muted: track.muted,
      ...(track.channel !== null && { channel: track.channel }),
      speaker: track.speaker,
    })),
  };
}

export interface Mixed {
  mixPath: string;
  tracks: RecordedTrack[];
}

/**
 * The mix of the tracks through the service, with each track's place as it was had; `placed`
 * keeps the places the tracks hold (a changed gain), else they are found from the sound.
 */
export async function mixTracks(backendUrl: string, tracks: readonly RecordedTrack[], placed: boolean, fetchImpl: typeof fetch = fetch): Promise<Result<Mixed>> {
  try {
    const response = await serviceClient(backendUrl, fetchImpl).mixTracks(mixRequest(tracks, placed));
    if (!response.ok) return failure(await serviceFailureReason(response));
    const answer: ServiceModels["Mix"] = await response.json();
    return ok({
      mixPath: answer.mix_path,
      tracks: tracks.map((track, index) => {
        const got = answer.tracks[index];
        return got ? { ...track, offset: got.offset, placedBy: got.method as TrackPlacement } : track;
      }),
    });
  } catch (error) {
    return failure(errorText(error));
  }
}

/**
 * A project of tracks opened on their mix as it is in the cache, made again if the cache let it go
 * or a track's file changed since; a project of one file, or a mix that cannot be made, as it is.
 */
export async function withTracksMixed<R extends { readonly [member: string]: unknown }>(record: R, backendUrl: string, fetchImpl: typeof fetch = fetch): Promise<R> {
  const tracks = record.tracks as RecordedTrack[] | undefined;
  if (!Array.isArray(tracks) || tracks.length === 0) return record;
  const mixed = await mixTracks(backendUrl, tracks, true, fetchImpl);
  return mixed.ok ? { ...record, videoPath: mixed.value.mixPath } : record;
}

/** How a track came to its place, as the tracks panel says it. */
export function placementText(track: RecordedTrack, first: boolean): string {
  if (first) return "sets the time";
  const seconds = `${Math.abs(track.offset).toFixed(2)} s ${track.offset < 0 ? "earlier" : "later"}`;
  if (track.placedBy === "matched sound") return `${seconds}, found from the sound the tracks share`;
  if (track.placedBy === "given") return seconds;
  return "taken to start together: the tracks share no sound to match";
}
