/**
 * Puts a playhead line, `width` logical pixels wide, centred on `x`, or hides it (`x` null). The line
 * is an element moved by a transform on whole device pixels, so its style changes only when its column
 * does: the page is painted on the processor, where moving an element repaints its old and new place
 * alone, while a surface redrawn for a line repaints all of it and whatever lies under it.
 */
export function placeLine(line: HTMLElement | null, x: number | null, width: number): void {
  if (!line) return;
  line.style.visibility = x === null ? "hidden" : "visible";
  if (x === null) return;
  const ratio = window.devicePixelRatio || 1;
  line.style.transform = `translateX(${Math.round((x - width / 2) * ratio) / ratio}px)`;
}
