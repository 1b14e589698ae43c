/** The part of a media element a first start drives. */
type Startable = Pick<
  HTMLMediaElement,
  "currentTime" | "muted" | "play" | "pause" | "addEventListener" | "removeEventListener"
>;

// How much an element must play on its first start for its next start to sound at once; measured:
// 1.5 s was enough every time, a few milliseconds or a quarter of a second were not.
export const FIRST_START_SECONDS = 1.5;
// Beyond this a move of the position is a seek, not playing.
const LONGEST_ADVANCE = 1;

/** An element's first start. */
export interface FirstStart {
  /** Starts the element; apart from the making, so that its owner knows the start before its events come. */
  begin(): void;
  /** Stops the start, leaving the element as it is: playing and muted. */
  off(): void;
}

/**
 * Plays an element, muted, until it has played FIRST_START_SECONDS, then pauses it back where it
 * was. Played into a sound server, an element that has not yet played for long stays silent on its
 * next start, its position standing still, for about as long as it has been loaded (seconds; a
 * minute after a minute); once it has, every later start sounds at once. So the spare element,
 * first started at a cut, left a silence there growing with the time since the media was opened.
 * `done` is called once the element is paused and back, or when the start is refused.
 */
export function firstStart(element: Startable, done: () => void): FirstStart {
  const from = element.currentTime;
  let last = from;
  let played = 0;
  let over = false;
  function onTime() {
    const advance = element.currentTime - last;
    last = element.currentTime;
    if (advance > 0 && advance < LONGEST_ADVANCE) played += advance;
    if (played < FIRST_START_SECONDS) return;
    start.off();
    element.pause();
    element.currentTime = from;
    done();
  }
  const start: FirstStart = {
    begin() {
      element.addEventListener("timeupdate", onTime);
      element.muted = true;
      element.play()?.catch(() => {
        if (over) return;
        start.off();
        done();
      });
    },
    off() {
      over = true;
      element.removeEventListener("timeupdate", onTime);
    },
  };
  return start;
}
