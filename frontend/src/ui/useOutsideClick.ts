import { useEffect, type RefObject } from "react";

/**
 * Calls `onOutside` for a press anywhere outside the element's parent: the parent is the menu's
 * anchor, which also holds the button that opens it, so that button keeps its own toggle.
 */
export function useOutsideClick(menu: RefObject<HTMLElement | null>, onOutside: () => void): void {
  useEffect(() => {
    const onPointer = (event: MouseEvent) => {
      const anchor = menu.current?.parentElement;
      if (anchor && !anchor.contains(event.target as Node)) onOutside();
    };
    document.addEventListener("mousedown", onPointer);
    return () => document.removeEventListener("mousedown", onPointer);
  }, [menu, onOutside]);
}
