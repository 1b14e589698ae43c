import { useCallback, useState } from "react";

/**
 * The canvas's 2-D context drawing in logical pixels onto a backing store of the screen's density,
 * cleared; null while the canvas or its size is not there yet.
 */
export function logicalContext(canvas: HTMLCanvasElement | null, width: number, height: number): CanvasRenderingContext2D | null {
  if (!canvas || width === 0 || height === 0) return null;
  const ratio = window.devicePixelRatio || 1;
  const [backingWidth, backingHeight] = [Math.round(width * ratio), Math.round(height * ratio)];
  // Setting a size clears the canvas and drops its context state, so only a change sets it.
  if (canvas.width !== backingWidth || canvas.height !== backingHeight) {
    canvas.width = backingWidth;
    canvas.height = backingHeight;
  }
  const ctx = canvas.getContext("2d");
  if (!ctx) return null;
  ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  ctx.clearRect(0, 0, width, height);
  return ctx;
}

/**
 * An element's size in logical pixels, followed for as long as it is shown: the ref goes on the
 * element, and whichever element it is put on is the one observed.
 */
export function useElementSize<E extends HTMLElement>(): [(element: E | null) => (() => void) | undefined, { width: number; height: number }] {
  const [size, setSize] = useState({ width: 0, height: 0 });
  const observe = useCallback((element: E | null) => {
    if (!element) return undefined;
    const observer = new ResizeObserver(() => setSize({ width: element.clientWidth, height: element.clientHeight }));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  return [observe, size];
}
