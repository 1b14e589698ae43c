import { useLayoutEffect, useState, type RefObject } from "react";
import { fitToolbar, type ToolbarFit, type ToolbarWidths } from "./toolbarFit";

/** Marks an element of the fitted row; its label (if any) carries `FIT_LABEL`. */
export const FIT_ITEM = "data-fit-item";
export const FIT_LABEL = "toolbar-label";

/** The "More" button's width, as toolbar.css sets it. */
export const MORE_BUTTON_WIDTH = 36;

function measure(row: HTMLElement, gap: number): ToolbarWidths {
  const full: number[] = [];
  const compact: number[] = [];
  for (const item of row.querySelectorAll<HTMLElement>(`[${FIT_ITEM}]`)) {
    const style = getComputedStyle(item);
    const width = item.getBoundingClientRect().width + (parseFloat(style.marginLeft) || 0) + (parseFloat(style.marginRight) || 0) + gap;
    const label = item.querySelector<HTMLElement>(`.${FIT_LABEL}`);
    const labelGap = label?.parentElement ? parseFloat(getComputedStyle(label.parentElement).columnGap) || 0 : 0;
    const labelWidth = label ? label.getBoundingClientRect().width + labelGap : 0;
    full.push(width);
    compact.push(width - labelWidth);
  }
  return { full, compact };
}

/**
 * Keeps the row's items reachable at any width. A measuring pass draws them all with labels
 * (before the browser paints), and the fit decides from those widths; the pass runs again
 * whenever the row changes size or the fonts finish loading, as both change the widths.
 */
export function useToolbarFit(row: RefObject<HTMLElement | null>): ToolbarFit | null {
  const [fit, setFit] = useState<ToolbarFit | null>(null);

  useLayoutEffect(() => {
    if (fit !== null || !row.current) return;
    const gap = parseFloat(getComputedStyle(row.current).columnGap) || 0;
    setFit(fitToolbar(measure(row.current, gap), row.current.clientWidth, MORE_BUTTON_WIDTH + gap));
  }, [fit, row]);

  useLayoutEffect(() => {
    const element = row.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    let lastWidth = element.clientWidth;
    const observer = new ResizeObserver(() => {
      if (element.clientWidth === lastWidth) return;
      lastWidth = element.clientWidth;
      setFit(null);
    });
    observer.observe(element);
    const remeasure = () => setFit(null);
    document.fonts?.addEventListener("loadingdone", remeasure);
    return () => {
      observer.disconnect();
      document.fonts?.removeEventListener("loadingdone", remeasure);
    };
  }, [row]);

  return fit;
}
