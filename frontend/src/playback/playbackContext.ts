import { createContext, useContext } from "react";
import type { PlaybackEngine } from "./playbackEngine";

/** The one media element of the interface and the engine bound to it. */
export interface Playback {
  media: { current: HTMLMediaElement | null };
  engine: PlaybackEngine;
}

export const PlaybackContext = createContext<Playback | null>(null);

export function usePlayback(): Playback {
  const playback = useContext(PlaybackContext);
  if (!playback) throw new Error("usePlayback outside a PlaybackContext");
  return playback;
}
