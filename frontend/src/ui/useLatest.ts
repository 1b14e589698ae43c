import { useLayoutEffect, useRef } from "react";

/**
 * A box that always holds the value of the latest drawing, for handlers made once that must
 * act on what is shown now. It is filled before the browser paints, so no event sees an older value.
 */
export function useLatest<T>(value: T): { readonly current: T } {
  const latest = useRef(value);
  useLayoutEffect(() => {
    latest.current = value;
  });
  return latest;
}
