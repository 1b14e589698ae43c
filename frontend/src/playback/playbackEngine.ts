import { mergeCutRanges, type Span } from "../core/adjustedTimeline";
// The preview plays each moment at the rate the export gives it.
import { speedAt } from "../core/outputTime";
import { firstStart, type FirstStart } from "./firstStart";
import {
  crossingStep,
  inside,
  keptPosition,
  moveTo,
  nextTurn,
  type CrossingStep,
  type SpeedRange,
  type TimeRange,
} from "./cutCrossing";

export type { SpeedRange, TimeRange } from "./cutCrossing";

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
  | "currentTime"
  | "playbackRate"
  | "muted"
  | "paused"
  | "ended"
  | "seeking"
  | "readyState"
  | "duration"
  | "play"
  | "pause"
  | "addEventListener"
  | "removeEventListener"
>;

/** How the player view puts one of its two pictures in front and holds a frame over a seek. */
export interface Picture {
  /** Puts the element's picture in front; a playing element is already under way. */
  show(element: PlaybackElement): void;
  /** Keeps the element's current frame on screen until it shows the frame of the position it is sent to. */
  hold(element: PlaybackElement): void;
}

/** Calls back later; each call answers how to call it off. */
export interface FrameScheduler {
  /** At the next display frame. */
  request(callback: () => void): () => void;
  /** After `ms` milliseconds, on no display frame in particular. */
  after(callback: () => void, ms: number): () => void;
}

const browserFrames: FrameScheduler = {
  request: (callback) => {
    const handle = requestAnimationFrame(callback);
    return () => cancelAnimationFrame(handle);
  },
  after: (callback, ms) => {
    const handle = setTimeout(callback, ms);
    return () => clearTimeout(handle);
  },
};

const HAVE_METADATA = 1;
// Beyond this a frame's advance is a seek or a stall, not a measure of the frame rate.
const LONGEST_FRAME_ADVANCE = 0.1;
// Away from cuts and zone edges, playing is checked about as often as a video shows frames rather
// than on every display frame: the page is painted on the processor, and a display frame that
// moves the playhead between two frames of the video is painted for that alone.
const CALM_CHECK_MS = 33;
// Within this much playing time of a cut or a zone's edge, every display frame is checked again,
// so that cuts are left and zones begin as precisely as ever.
const NEAR_TURN_SECONDS = 0.25;
const EVENTS = ["play", "pause", "timeupdate", "loadedmetadata", "canplaythrough", "emptied", "seeked"] as const;

/**
 * Previews the edit on a pair of media elements playing the same media: one is shown, the other
 * waits, already seeked, at the end of the next cut, so crossing a cut is a swap instead of a
 * seek (a seek shows black until the decoder delivers, up to seconds). Mutes inside mute ranges,
 * sets the speed inside speed ranges, and reports position, play state and duration. The spare
 * element is started once, muted, as soon as its media has loaded, unless it has played already,
 * so that its start at a cut sounds at once.
 */
export class PlaybackEngine {
  private pair: [PlaybackElement, PlaybackElement] | null = null;
  private picture: Picture | null = null;
  private shownIndex = 0;
  private standbyAt: number | null = null;
  private standbyReady = false;
  // A shuttle rate from the shortcuts: it multiplies the speed zone under the playhead.
  private rateScale = 1;
  // Calls off the check scheduled next, if one is.
  private frame: (() => void) | null = null;
  private looping = false;
  private listeners: [PlaybackElement, string, () => void][] = [];
  // Where the last check left the playhead, to see how far one frame carries it.
  private lastSeen: number | null = null;
  private merged: { cuts: readonly TimeRange[]; length: number; spans: readonly Span[] } | null = null;
  // The elements in their first start; their own events are the engine's doing.
  private starting = new Map<PlaybackElement, FirstStart>();
  // The elements that have played, by themselves or in a first start, since their media was loaded.
  private started = new WeakSet<PlaybackElement>();

  constructor(
    private readonly store: PlaybackStore,
    private readonly frames: FrameScheduler = browserFrames,
  ) {}

  bind(first: PlaybackElement, second: PlaybackElement, picture: Picture): void {
    this.unbind();
    this.pair = [first, second];
    this.picture = picture;
    for (const element of this.pair) {
      for (const type of EVENTS) {
        const listener = () => this.onEvent(element, type);
        element.addEventListener(type, listener);
        this.listeners.push([element, type, listener]);
      }
    }
    picture.show(first);
  }

  unbind(): void {
    this.cancelFrame();
    this.looping = false;
    for (const [element, type, listener] of this.listeners) element.removeEventListener(type, listener);
    this.listeners = [];
    for (const [element, start] of this.starting) {
      start.off();
      element.pause();
    }
    this.starting.clear();
    for (const element of this.pair ?? []) element.playbackRate = 1;
    this.pair = null;
    this.picture = null;
    this.shownIndex = 0;
    this.forgetStandby();
    this.rateScale = 1;
    this.lastSeen = null;
  }

  /** The element whose picture and sound are the preview's at this moment. */
  shown(): PlaybackElement | null {
    return this.pair?.[this.shownIndex] ?? null;
  }

  seekTo(t: number): void {
    const shown = this.shown();
    if (!shown) return;
    const to = keptPosition(t, this.mergedCuts(shown));
    this.apply(moveTo(to, mediaLength(shown), this.standby()));
    this.lastSeen = to;
    this.applyZones(to);
    this.store.setCurrentTime(to);
  }

  /** Sets the shuttle rate; every later check keeps it, times the speed zone of the moment. */
  setRateScale(scale: number): void {
    this.rateScale = scale;
    const shown = this.shown();
    if (shown) shown.playbackRate = speedAt(shown.currentTime, this.store.zones().speedRanges) * scale;
  }

  togglePlay(): void {
    const shown = this.shown();
    if (!shown) return;
    if (shown.paused) {
      // A refused play() (no media yet) leaves the element paused; the pause state already says so.
      shown.play()?.catch(() => undefined);
    } else {
      shown.pause();
    }
  }

  /** One look at the shown element: leave or prepare a cut, then mute and speed there, then the report. */
  check(): void {
    const shown = this.shown();
    if (!shown) return;
    const p = shown.currentTime;
    const step = crossingStep(p, this.mergedCuts(shown), mediaLength(shown), this.standby(), this.lead(shown, p));
    const position = this.apply(step) ?? p;
    this.lastSeen = position;
    this.applyZones(position);
    this.store.setCurrentTime(position);
  }

  /** Half the media time one frame covered last, while playing; a frame stalled or skipped past a limit counts as none. */
  private lead(shown: PlaybackElement, p: number): number {
    const advance = this.lastSeen === null ? 0 : p - this.lastSeen;
    return shown.paused || advance <= 0 || advance > LONGEST_FRAME_ADVANCE ? 0 : advance / 2;
  }

  private standby(): { at: number | null; ready: boolean } {
    return { at: this.standbyAt, ready: this.standbyReady };
  }

  private forgetStandby(): void {
    this.standbyAt = null;
    this.standbyReady = false;
  }

  private mergedCuts(shown: PlaybackElement): readonly Span[] {
    const cuts = this.store.zones().cutRanges;
    const length = mediaLength(shown);
    // The store replaces a list whenever it changes, so the same list holds the same cuts: they are
    // merged once per change, not on every frame of playback (a long show has thousands).
    if (this.merged?.cuts !== cuts || this.merged.length !== length) {
      this.merged = { cuts, length, spans: mergeCutRanges(cuts, length) };
    }
    return this.merged.spans;
  }

  /** Carries a step out; answers the position the playhead moved to, if it moved. */
  private apply(step: CrossingStep): number | undefined {
    const pair = this.pair;
    if (!pair || step.kind === "stay") return undefined;
    const shown = pair[this.shownIndex]!;
    const spare = pair[1 - this.shownIndex]!;
    if (step.kind === "prepare") {
      // The spare waits for the end of its first start; until then a cut is crossed by a seek.
      if (spare.readyState < HAVE_METADATA || this.starting.has(spare)) return undefined;
      this.standbyAt = step.at;
      this.standbyReady = false;
      spare.currentTime = step.at;
      return undefined;
    }
    if (step.kind === "seek") {
      this.picture?.hold(shown);
      shown.currentTime = step.to;
      return step.to;
    }
    this.shownIndex = 1 - this.shownIndex;
    this.forgetStandby();
    this.applyZones(step.to);
    if (!shown.paused) {
      spare.play()?.catch(() => undefined);
      shown.pause();
    }
    this.picture?.show(spare);
    // Swapped while paused, the element going out may never have played.
    this.startFirst(shown);
    return step.to;
  }

  /** Mute and speed at `position` on the shown element. */
  private applyZones(position: number): void {
    const shown = this.shown();
    if (!shown) return;
    const { muteRanges, speedRanges } = this.store.zones();
    shown.muted = muteRanges.some((range) => inside(position, range));
    const speed = speedAt(position, speedRanges) * this.rateScale;
    if (shown.playbackRate !== speed) shown.playbackRate = speed;
  }

  // The spare element's own play, pause and position events are the engine's doing: only its
  // finished seek matters, as the sign that it shows the frame it waits at.
  private onEvent(element: PlaybackElement, type: (typeof EVENTS)[number]): void {
    // A new source empties the element first; it can play through again after every seek.
    if (type === "emptied") this.started.delete(element);
    if (type === "play") this.started.add(element);
    if (type === "canplaythrough" && element !== this.shown()) this.startFirst(element);
    if (this.starting.has(element)) return;
    if (element !== this.shown()) {
      if (type === "seeked" && !element.seeking && this.standbyAt !== null) this.standbyReady = true;
      return;
    }
    if (type === "play") this.onPlay();
    else if (type === "pause") this.onPause();
    else if (type === "timeupdate") this.onTimeUpdate();
    else if (type === "loadedmetadata") this.onMetadata(element);
    else this.check();
  }

  private startFirst(element: PlaybackElement): void {
    if (!element.paused || this.started.has(element)) return;
    this.started.add(element);
    const start = firstStart(element, () => this.starting.delete(element));
    this.starting.set(element, start);
    start.begin();
  }

  private onPlay(): void {
    this.store.setIsPlaying(true);
    this.looping = true;
    this.cancelFrame();
    const loop = () => {
      this.frame = null;
      const shown = this.shown();
      if (!shown || shown.paused || shown.ended) {
        this.looping = false;
        return;
      }
      this.check();
      this.frame = this.nearTurn() ? this.frames.request(loop) : this.frames.after(loop, CALM_CHECK_MS);
    };
    this.frame = this.frames.request(loop);
  }

  /** Whether playing from where the last check left the playhead reaches a cut or a zone's edge within the near time. */
  private nearTurn(): boolean {
    const shown = this.shown();
    if (!shown || this.lastSeen === null) return true;
    const { muteRanges, speedRanges } = this.store.zones();
    const turn = nextTurn(this.lastSeen, this.mergedCuts(shown), [muteRanges, speedRanges]);
    return turn - this.lastSeen <= NEAR_TURN_SECONDS * shown.playbackRate;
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

  private onMetadata(element: PlaybackElement): void {
    this.store.setDuration(element.duration);
    this.check();
  }

  private cancelFrame(): void {
    this.frame?.();
    this.frame = null;
  }
}

/** The media's length for the kept-time rule; unknown until the metadata arrives. */
function mediaLength(element: PlaybackElement): number {
  return Number.isFinite(element.duration) && element.duration > 0 ? element.duration : Infinity;
}
