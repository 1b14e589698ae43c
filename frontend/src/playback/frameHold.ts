const HAVE_CURRENT_DATA = 2;
// Frames the video must present while playing before its own layer is trusted again.
const FRAMES_TO_TRUST = 2;
// A playing video that never reports a frame must not stay frozen behind the canvas.
const LONGEST_PLAYING_HOLD_MS = 2000;
// Painted without compositing, WebKitGTK never calls a video's frame callbacks; a video whose time
// has moved on this far from where its seek landed is showing frames of its own.
const SECONDS_TO_TRUST = 0.1;

/**
 * Covers the picture with a canvas copy of a video's frame. WebKitGTK shows black from a seek
 * until the decoder delivers, and a paused video's layer may stay black for seconds after its
 * seek has finished, although the frame itself can already be drawn; so while the video is
 * paused the canvas shows its frame, and once it plays the canvas goes when the video has
 * presented frames of its own.
 */
export class FrameHold {
  private release: (() => void) | null = null;

  constructor(private readonly canvas: HTMLCanvasElement) {}

  /** Shows the video's current frame now, and the frame it lands on after every seek, until it plays. */
  cover(video: HTMLVideoElement): void {
    this.end();
    if (!this.draw(video)) return;
    this.canvas.classList.add("holding");
    let frameRequest: number | null = null;
    let timeCheck: number | null = null;
    let presented = 0;
    let landed = video.currentTime;
    let timer: ReturnType<typeof setTimeout> | undefined;
    // Frames count only from a finished seek on: one presented before it may still be the old position's.
    const watch = () => {
      presented = 0;
      landed = video.currentTime;
      clearTimeout(timer);
      timer = setTimeout(end, LONGEST_PLAYING_HOLD_MS);
      frameRequest ??= video.requestVideoFrameCallback(onFrame);
      timeCheck ??= requestAnimationFrame(onTime);
    };
    const onTime = () => {
      timeCheck = null;
      if (video.paused) return;
      if (!video.seeking && video.currentTime - landed >= SECONDS_TO_TRUST) end();
      else timeCheck = requestAnimationFrame(onTime);
    };
    const onSeeked = () => {
      if (video.seeking) return;
      this.draw(video);
      if (!video.paused) watch();
    };
    // WebKit can answer a play with "waiting" and never send "playing" although the video plays on.
    const onPlay = () => {
      if (!video.seeking && !video.paused && frameRequest === null) watch();
    };
    const onFrame = () => {
      frameRequest = null;
      if (video.paused) return;
      if (!video.seeking) presented += 1;
      if (presented >= FRAMES_TO_TRUST) end();
      else frameRequest = video.requestVideoFrameCallback(onFrame);
    };
    const end = () => {
      video.removeEventListener("seeked", onSeeked);
      video.removeEventListener("play", onPlay);
      video.removeEventListener("playing", onPlay);
      if (frameRequest !== null) video.cancelVideoFrameCallback(frameRequest);
      if (timeCheck !== null) cancelAnimationFrame(timeCheck);
      clearTimeout(timer);
      this.canvas.classList.remove("holding");
      if (this.release === end) this.release = null;
    };
    video.addEventListener("seeked", onSeeked);
    video.addEventListener("play", onPlay);
    video.addEventListener("playing", onPlay);
    this.release = end;
  }

  /** Lets the video be seen again at once. */
  end(): void {
    this.release?.();
  }

  private draw(video: HTMLVideoElement): boolean {
    const context = this.canvas.getContext("2d");
    if (!context || video.readyState < HAVE_CURRENT_DATA || video.videoWidth === 0) return false;
    if (this.canvas.width !== video.videoWidth) this.canvas.width = video.videoWidth;
    if (this.canvas.height !== video.videoHeight) this.canvas.height = video.videoHeight;
    context.drawImage(video, 0, 0);
    return true;
  }
}
