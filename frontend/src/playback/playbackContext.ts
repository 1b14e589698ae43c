import { createContext, useContext } from "react";
import type { PlaybackEngine } from "./playbackEngine";
import type { PlayerMedia } from "./playerMedia";

/** The media element of the interface and the engine behind it. */
export interface Playback {
  media: { current: PlayerMedia | null };
  engine: PlaybackEngine;
}

export const PlaybackContext = createContext<Playback | null>(null);

export function usePlayback(): Playback {
  const playback = useContext(PlaybackContext);
  if (!playback) throw new Error("usePlayback outside a PlaybackContext");
  return playback;
}
