/** "m:ss", minutes unpadded, both rounded down: 1:05. */
export function formatClock(seconds: number): string {
  const whole = Math.max(0, Math.floor(Number.isFinite(seconds) ? seconds : 0));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

/** Where the transport buttons seek: the position moved by `step`, inside 0..duration. */
export function steppedPosition(position: number, step: number, duration: number): number {
  return Math.min(Math.max(position + step, 0), Math.max(duration, 0));
}

/** The time under a click on the progress bar; 0 while the duration is unknown. */
export function progressClickTime(offsetX: number, width: number, duration: number): number {
  if (!(duration > 0) || !(width > 0)) return 0;
  return Math.min(Math.max(offsetX / width, 0), 1) * duration;
}

/** How much of a bar `columns` device pixels long shows `share` of the media: whole columns, within 0..1. */
export function barShare(share: number, columns: number): number {
  const within = Math.min(Math.max(share, 0), 1);
  return columns > 0 ? Math.round(within * columns) / columns : within;
}
