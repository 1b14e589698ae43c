import type { PlaybackEngine } from "./playbackEngine";

/** The media element as the other views see it: whichever of the player's pair is shown. */
export type PlayerMedia = Pick<
  HTMLMediaElement,
  "currentTime" | "duration" | "paused" | "ended" | "playbackRate" | "muted" | "play" | "pause"
>;

/**
 * The engine's pair behind one media element. Setting the position goes through the engine,
 * so a seek from any view lands past a cut and holds the last frame until the new one shows.
 */
export function playerMedia(engine: PlaybackEngine): PlayerMedia {
  const shown = () => engine.shown();
  return {
    get currentTime() {
      return shown()?.currentTime ?? 0;
    },
    set currentTime(t: number) {
      engine.seekTo(t);
    },
    get duration() {
      return shown()?.duration ?? NaN;
    },
    get paused() {
      return shown()?.paused ?? true;
    },
    get ended() {
      return shown()?.ended ?? false;
    },
    get playbackRate() {
      return shown()?.playbackRate ?? 1;
    },
    set playbackRate(rate: number) {
      const element = shown();
      if (element) element.playbackRate = rate;
    },
    get muted() {
      return shown()?.muted ?? false;
    },
    set muted(muted: boolean) {
      const element = shown();
      if (element) element.muted = muted;
    },
    play: () => shown()?.play() ?? Promise.resolve(),
    pause: () => shown()?.pause(),
  };
}
