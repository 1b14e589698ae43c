import { isAudioMedia } from "../platform/mediaKinds";

/** The size of the open media's picture as its probe found it, 0 × 0 for sound alone, with the path probed. */
export interface MediaPicture {
  path: string;
  width: number;
  height: number;
}

/** The store's fields that tell the open media and its probe. */
interface Media {
  videoPath: string | null;
  mediaPicture: MediaPicture | null;
}

/** The open media's picture size once probed; null for sound alone, undefined while not known. */
export function pictureSize({ videoPath, mediaPicture }: Media): { width: number; height: number } | null | undefined {
  if (!videoPath || mediaPicture?.path !== videoPath) return undefined;
  return mediaPicture.width > 0 && mediaPicture.height > 0 ? { width: mediaPicture.width, height: mediaPicture.height } : null;
}

/**
 * Whether the open media holds sound alone: by its streams once probed, until then by its ending,
 * so an MP4 of sound alone counts as audio and an Ogg file with a picture as video.
 */
export function isSoundOnly(media: Media): boolean {
  const size = pictureSize(media);
  return size === undefined ? isAudioMedia(media.videoPath) : size === null;
}
