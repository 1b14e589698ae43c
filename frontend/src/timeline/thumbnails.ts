export const SHOW_THUMBNAILS_KEY = "quillcut:showThumbnails";
export const THUMBNAIL_SPACING_SECONDS = 10;
const SEEK_WAIT_MS = 500;

type Frameable = Pick<HTMLVideoElement, "currentTime" | "currentSrc" | "addEventListener" | "removeEventListener"> &
  CanvasImageSource;

export interface CaptureDeps {
  /** A 2-D surface of the given size, or null when none can be had. */
  surface(width: number, height: number): { context: CanvasRenderingContext2D; toJpeg(quality: number): string } | null;
  /** Frames grabbed for the whole run of the program, keyed by source, time and size. */
  cache: Map<string, string>;
}

const browserDeps: CaptureDeps = {
  surface(width, height) {
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext("2d");
    return context ? { context, toJpeg: (quality) => canvas.toDataURL("image/jpeg", quality) } : null;
  },
  cache: new Map(),
};

/** The times of the strip: every ten seconds from 0, below the duration. */
export function thumbnailTimes(duration: number): number[] {
  const times: number[] = [];
  for (let t = 0; t < duration; t += THUMBNAIL_SPACING_SECONDS) times.push(t);
  return times;
}

function seekAndWait(element: Frameable, t: number): Promise<void> {
  return new Promise((resolve) => {
    const done = () => {
      element.removeEventListener("seeked", done);
      clearTimeout(timer);
      resolve();
    };
    const timer = setTimeout(done, SEEK_WAIT_MS);
    element.addEventListener("seeked", done);
    element.currentTime = t;
  });
}

/** Grabs one small JPEG frame per time from the player's element, then puts the element back. */
export async function captureThumbnails(
  element: Frameable,
  times: readonly number[],
  width = 160,
  height = 90,
  deps: CaptureDeps = browserDeps,
): Promise<Map<number, string>> {
  const resume = element.currentTime;
  const frames = new Map<number, string>();
  for (const t of times) {
    const key = `${element.currentSrc}_${t.toFixed(3)}_${width}x${height}`;
    const cached = deps.cache.get(key);
    if (cached) {
      frames.set(t, cached);
      continue;
    }
    await seekAndWait(element, t);
    const surface = deps.surface(width, height);
    if (!surface) continue;
    try {
      surface.context.drawImage(element, 0, 0, width, height);
      const image = surface.toJpeg(0.5);
      deps.cache.set(key, image);
      frames.set(t, image);
    } catch {
      // A frame that cannot be drawn is skipped; the others still show.
    }
  }
  element.currentTime = resume;
  return frames;
}
