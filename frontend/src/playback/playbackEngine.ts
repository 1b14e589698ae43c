export interface TimeRange {
  start: number;
  end: number;
}

export interface SpeedRange extends TimeRange {
  speed: number;
}

/** What the engine reads at each check and reports back; the editor store provides it. */
export interface PlaybackStore {
  zones(): { cutRanges: readonly TimeRange[]; muteRanges: readonly TimeRange[]; speedRanges: readonly SpeedRange[] };
  setCurrentTime(t: number): void;
  setIsPlaying(playing: boolean): void;
  setDuration(duration: number): void;
}

/** The part of a media element the engine drives. */
export type PlaybackElement = Pick<
  HTMLMediaElement,
  "currentTime" | "playbackRate" | "muted" | "paused" | "ended" | "duration" | "play" | "pause" | "addEventListener" | "removeEventListener"
>;

export interface FrameScheduler {
  request(callback: () => void): number;
  cancel(handle: number): void;
}

export const JUMP_LIMIT = 10;

const inside = (t: number, range: TimeRange) => range.start <= t && t < range.end;

/** Where playback goes from p: over every cut it is inside, up to the jump limit. */
export function applyCutJumps(p: number, cuts: readonly TimeRange[]): { position: number; jumps: number } {
  let position = p;
  let jumps = 0;
  while (jumps < JUMP_LIMIT) {
    const cut = cuts.find((range) => inside(position, range));
    if (!cut) break;
    position = cut.end;
    jumps++;
  }
  return { position, jumps };
}

/** The rate of the first speed range holding t, or 1. */
export function speedAt(t: number, speedRanges: readonly SpeedRange[]): number {
  return speedRanges.find((range) => inside(t, range))?.speed ?? 1;
}

const browserFrames: FrameScheduler = {
  request: (callback) => requestAnimationFrame(callback),
  cancel: (handle) => cancelAnimationFrame(handle),
};

/**
 * Previews the edit on the one media element: jumps over cuts, mutes inside mute ranges, sets
 * the speed inside speed ranges, and reports position, play state and duration.
 */
export class PlaybackEngine {
  private element: PlaybackElement | null = null;
  // A shuttle rate from the shortcuts: it multiplies the speed zone under the playhead.
  private rateScale = 1;
  private frame: number | null = null;
  private looping = false;
  private readonly listeners: [string, () => void][] = [
    ["play", () => this.onPlay()],
    ["pause", () => this.onPause()],
    ["timeupdate", () => this.onTimeUpdate()],
    ["loadedmetadata", () => this.onMetadata()],
    ["seeked", () => this.check()],
  ];

  constructor(
    private readonly store: PlaybackStore,
    private readonly frames: FrameScheduler = browserFrames,
  ) {}

  bind(element: PlaybackElement): void {
    this.unbind();
    this.element = element;
    for (const [type, listener] of this.listeners) element.addEventListener(type, listener);
  }

  unbind(): void {
    this.cancelFrame();
    this.looping = false;
    if (!this.element) return;
    for (const [type, listener] of this.listeners) this.element.removeEventListener(type, listener);
    this.element.playbackRate = 1;
    this.element = null;
    this.rateScale = 1;
  }

  seekTo(t: number): void {
    const element = this.element;
    if (!element) return;
    const { position } = applyCutJumps(t, this.store.zones().cutRanges);
    element.currentTime = position;
    element.playbackRate = speedAt(position, this.store.zones().speedRanges) * this.rateScale;
    this.store.setCurrentTime(position);
  }

  /** Sets the shuttle rate; every later check keeps it, times the speed zone of the moment. */
  setRateScale(scale: number): void {
    this.rateScale = scale;
    const element = this.element;
    if (element) element.playbackRate = speedAt(element.currentTime, this.store.zones().speedRanges) * scale;
  }

  togglePlay(): void {
    const element = this.element;
    if (!element) return;
    if (element.paused) {
      // A refused play() (no media yet) leaves the element paused; the pause state already says so.
      element.play()?.catch(() => undefined);
    } else {
      element.pause();
    }
  }

  /** One look at the element: cut jumps, mute and speed at the resulting position, then the report. */
  check(): void {
    const element = this.element;
    if (!element) return;
    const { cutRanges, muteRanges, speedRanges } = this.store.zones();
    const { position, jumps } = applyCutJumps(element.currentTime, cutRanges);
    if (jumps > 0 && position !== element.currentTime) element.currentTime = position;
    element.muted = muteRanges.some((range) => inside(position, range));
    const speed = speedAt(position, speedRanges) * this.rateScale;
    if (element.playbackRate !== speed) element.playbackRate = speed;
    this.store.setCurrentTime(position);
  }

  private onPlay(): void {
    this.store.setIsPlaying(true);
    this.looping = true;
    this.cancelFrame();
    const loop = () => {
      this.frame = null;
      const element = this.element;
      if (!element || element.paused || element.ended) {
        this.looping = false;
        return;
      }
      this.check();
      this.frame = this.frames.request(loop);
    };
    this.frame = this.frames.request(loop);
  }

  private onPause(): void {
    this.store.setIsPlaying(false);
    this.looping = false;
    this.cancelFrame();
    this.check();
  }

  private onTimeUpdate(): void {
    if (this.looping || this.frame !== null) return;
    this.frame = this.frames.request(() => {
      this.frame = null;
      this.check();
    });
  }

  private onMetadata(): void {
    this.store.setDuration(this.element?.duration ?? 0);
    this.check();
  }

  private cancelFrame(): void {
    if (this.frame !== null) this.frames.cancel(this.frame);
    this.frame = null;
  }
}
