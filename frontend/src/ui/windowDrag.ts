import { useCallback, useEffect, useRef } from "react";

/**
 * Starts drags that follow the pointer anywhere in the window, from a press until the button's
 * release. Starting one ends the last (a release outside the window is never heard), and so
 * does unmounting, so no listener outlives its view.
 */
export function useWindowDrag(): (onMove: (event: MouseEvent) => void, onRelease: (event: MouseEvent) => void) => void {
  const stop = useRef<(() => void) | null>(null);
  useEffect(() => () => stop.current?.(), []);
  return useCallback((onMove, onRelease) => {
    stop.current?.();
    const up = (event: MouseEvent) => {
      end();
      onRelease(event);
    };
    const end = () => {
      window.removeEventListener("mousemove", onMove);
      window.removeEventListener("mouseup", up);
      stop.current = null;
    };
    stop.current = end;
    window.addEventListener("mousemove", onMove);
    window.addEventListener("mouseup", up);
  }, []);
}
