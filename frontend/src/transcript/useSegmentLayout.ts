import { useCallback, useLayoutEffect, useMemo, useRef, useState } from "react";
import { flushSync } from "react-dom";
import type { IndexedSegment } from "../core/transcript";
import { estimateSegmentHeight, SegmentLayout, segmentOfWord } from "./segmentLayout";

const OVERSCAN_PX = 200;

/**
 * The word area as a virtual list: measured heights by segment record (unchanged segments keep
 * theirs), estimates elsewhere, and smooth scrolls that centre a segment or a word.
 */
export function useSegmentLayout(segments: readonly IndexedSegment[], turns: readonly boolean[]) {
  const area = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const [viewHeight, setViewHeight] = useState(600);
  const [width, setWidth] = useState(600);
  const [measured, setMeasured] = useState(() => new WeakMap<IndexedSegment, number>());
  const [measureTick, setMeasureTick] = useState(0);

  useLayoutEffect(() => {
    const element = area.current;
    if (!element) return;
    const observer = new ResizeObserver(() => {
      setViewHeight(element.clientHeight);
      setScrollTop(element.scrollTop);
      setWidth((old) => {
        if (old !== element.clientWidth) setMeasured(new WeakMap());
        return element.clientWidth;
      });
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const layout = useMemo(
    () =>
      new SegmentLayout(
        segments.map(
          (segment, i) => measured.get(segment) ?? estimateSegmentHeight(segment.text.length, turns[i] ?? false, width),
        ),
      ),
    // measureTick: a new height was recorded in the WeakMap, which changes in place.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [segments, turns, measured, width, measureTick],
  );

  const measure = useCallback(
    (segment: IndexedSegment, element: HTMLElement) => {
      const height = element.offsetHeight;
      if (height > 0 && measured.get(segment) !== height) {
        measured.set(segment, height);
        setMeasureTick((tick) => tick + 1);
        // Scrolls within the segments in reach are not followed, and the new heights move the reach.
        setScrollTop(area.current?.scrollTop ?? 0);
      }
    },
    [measured],
  );

  const scrollToCentre = (top: number, bottom: number) =>
    area.current?.scrollTo({ top: layout.centredScrollTop(top, bottom, viewHeight), behavior: "smooth" });

  const visible = layout.visibleRange(scrollTop, viewHeight, OVERSCAN_PX);
  return {
    area,
    layout,
    visible,
    measure,
    /**
     * A scroll draws again only when other segments come into reach, and then at once: the
     * browser paints the frame the scroll lands in right after this event, which would
     * otherwise show an empty stretch of the list.
     */
    onScroll(event: React.UIEvent<HTMLElement>) {
      const top = event.currentTarget.scrollTop;
      const [first, last] = layout.visibleRange(top, viewHeight, OVERSCAN_PX);
      if (first !== visible[0] || last !== visible[1]) flushSync(() => setScrollTop(top));
    },
    /** Centres the segment holding a word unless it is wholly in view already. */
    follow(wordIndex: number) {
      const index = segmentOfWord(segments, wordIndex);
      const element = area.current;
      if (index < 0 || !element) return;
      const top = layout.top(index);
      const bottom = layout.bottom(index);
      if (top < element.scrollTop || bottom > element.scrollTop + element.clientHeight) scrollToCentre(top, bottom);
    },
    /** Centres a word wherever it lies: on its drawn position, or its segment's while not drawn. */
    reveal(wordIndex: number) {
      const element = area.current;
      const word = element?.querySelector<HTMLElement>(`[data-index="${wordIndex}"]`);
      if (element && word) {
        const top = word.getBoundingClientRect().top - element.getBoundingClientRect().top + element.scrollTop;
        scrollToCentre(top, top + word.offsetHeight);
        return;
      }
      const segment = segmentOfWord(segments, wordIndex);
      if (segment >= 0) scrollToCentre(layout.top(segment), layout.bottom(segment));
    },
  };
}
