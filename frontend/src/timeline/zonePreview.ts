type PreviewElement = Pick<HTMLMediaElement, "currentTime" | "duration" | "paused" | "ended" | "play" | "pause">;

export interface FrameLoop {
  request(callback: () => void): number;
  cancel(handle: number): void;
}

const animationFrames: FrameLoop = {
  request: (callback) => requestAnimationFrame(callback),
  cancel: (handle) => cancelAnimationFrame(handle),
};

/** The span a preview plays: the zone with `padding` either side, kept inside the media when its length is known. */
export function previewSpan(start: number, end: number, padding: number, duration: number, mediaDuration: number) {
  const total = Number.isFinite(duration) && duration > 0 ? duration : mediaDuration;
  const from = Math.max(0, start - padding);
  const to = Number.isFinite(total) && total > 0 ? Math.min(total, end + padding) : end + padding;
  return { from, to };
}

/**
 * Plays from `from` and pauses at `to`, watching every display frame. Ordinary playback
 * runs meanwhile, so cuts are jumped and zones apply. The answer stops the watching only;
 * a preview the user paused ends by itself.
 */
export function playPreview(
  element: PreviewElement,
  from: number,
  to: number,
  setCurrentTime: (t: number) => void,
  frames: FrameLoop = animationFrames,
): () => void {
  let handle: number | null = null;
  element.currentTime = from;
  setCurrentTime(from);
  element.play()?.catch(() => undefined);
  const watch = () => {
    handle = null;
    if (element.paused || element.ended) return;
    if (element.currentTime >= to) {
      element.pause();
      element.currentTime = to;
      setCurrentTime(to);
      return;
    }
    handle = frames.request(watch);
  };
  handle = frames.request(watch);
  return () => {
    if (handle !== null) frames.cancel(handle);
    handle = null;
  };
}
