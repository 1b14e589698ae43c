import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { TimeRange, ZoneKind } from "../core/documentModel";
import { cutCover } from "../core/keepSegments";
import { softAssert } from "../core/softAssert";
import type { IndexedSegment } from "../core/transcript";
import { usePlayback } from "../playback/playbackContext";
import { useEditor, useEditorStore } from "../core/editorContext";
import { isFormControl } from "../ui/formControl";
import { reTranscribeSelection } from "./reTranscribe";
import { SearchBar } from "./SearchBar";
import { SegmentItem, type WordView } from "./SegmentItem";
import { estimateSegmentHeight, SegmentLayout, segmentOfWord } from "./segmentLayout";
import { SelectionToolbar } from "./SelectionToolbar";
import {
  indexRange,
  isLowConfidence,
  readConfidenceThreshold,
  searchMatches,
  wordLook,
  wordTooltip,
  zonesOfWord,
  type ZoneLists,
} from "./wordStates";
import "./transcript.css";

interface Props {
  /** The zone-drawing mode of the toolbar, if one is on. */
  mode: ZoneKind | null;
  gainModeDb: number;
  speedModeValue: number;
}

const OVERSCAN_PX = 200;
const FOLLOW_POLL_MS = 250;

/** The zones of each kind that overlap a segment, so each drawn word scans only those. */
function zonesNear(segment: IndexedSegment, zones: ZoneLists): ZoneLists {
  const near = <T extends TimeRange>(list: readonly T[]) =>
    list.filter((z) => z.end >= segment.start && z.start <= segment.end);
  return {
    cutRanges: near(zones.cutRanges),
    muteRanges: near(zones.muteRanges),
    gainRanges: near(zones.gainRanges),
    speedRanges: near(zones.speedRanges),
  };
}

/** The transcript as editable text: select, cut into zones, restore, correct, search, follow playback. */
export function TranscriptView({ mode, gainModeDb, speedModeValue }: Props) {
  const store = useEditorStore();
  const { media } = usePlayback();
  const words = useEditor((s) => s.words);
  const segments = useEditor((s) => s.segments);
  const cutRanges = useEditor((s) => s.cutRanges);
  const muteRanges = useEditor((s) => s.muteRanges);
  const gainRanges = useEditor((s) => s.gainRanges);
  const speedRanges = useEditor((s) => s.speedRanges);
  const selected = useEditor((s) => s.selectedWordIndices);
  const hovered = useEditor((s) => s.hoveredWordIndex);

  const selectionAnchor = useRef<number | null>(null);
  const dragged = useRef(false);
  const [zoneDrag, setZoneDrag] = useState<{ anchor: number; first: number; last: number } | null>(null);
  const [searchOpen, setSearchOpen] = useState(false);
  const [query, setQuery] = useState("");
  const [cursor, setCursor] = useState(0);
  const [editing, setEditing] = useState<{ index: number; text: string } | null>(null);
  const [currentWord, setCurrentWord] = useState(-1);
  const [reTranscribing, setReTranscribing] = useState(false);
  const searchField = useRef<HTMLInputElement>(null);

  // Layout: measured heights by segment record (unchanged segments keep theirs), estimates elsewhere.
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
          (segment) =>
            measured.get(segment) ?? estimateSegmentHeight(segment.text.length, Boolean(segment.speaker), width),
        ),
      ),
    // measureTick: a new height was recorded in the WeakMap.
    [segments, measured, width, measureTick],
  );

  const measure = useCallback(
    (segment: IndexedSegment) => (element: HTMLElement | null) => {
      if (!element) return;
      const height = element.offsetHeight;
      if (height > 0 && measured.get(segment) !== height) {
        measured.set(segment, height);
        setMeasureTick((tick) => tick + 1);
      }
    },
    [measured],
  );

  const zones: ZoneLists = { cutRanges, muteRanges, gainRanges, speedRanges };
  const selectedSet = useMemo(() => new Set(selected), [selected]);
  const matches = useMemo(() => searchMatches(words, query), [words, query]);
  const matchSet = useMemo(() => new Set(matches), [matches]);
  const effectiveCursor = Math.min(cursor, matches.length - 1);
  const currentMatch = effectiveCursor >= 0 ? matches[effectiveCursor]! : -1;
  const threshold = readConfidenceThreshold(window.localStorage);

  const describeIn = (near: ZoneLists) => (index: number): WordView => {
    const word = words[index]!;
    const wordZones = zonesOfWord(word, near);
    const inZone = Object.keys(wordZones).length > 0;
    const dragMode = zoneDrag && mode && index >= zoneDrag.first && index <= zoneDrag.last ? mode : null;
    const lowConfidence = isLowConfidence(word, threshold, inZone);
    return {
      zones: wordZones,
      lowConfidence,
      tooltip: wordTooltip(word, lowConfidence),
      look: wordLook({
        zones: wordZones,
        cut: cutCover(word, near.cutRanges),
        dragMode,
        selected: selectedSet.has(index),
        hovered: hovered === index,
        currentMatch: index === currentMatch,
        current: index === currentWord,
        match: matchSet.has(index),
      }),
    };
  };

  // Following playback: four looks a second at the media position.
  useEffect(() => {
    if (words.length === 0) return;
    const timer = window.setInterval(() => {
      const element = media.current;
      if (element) setCurrentWord(store.getWordAtTime(element.currentTime));
    }, FOLLOW_POLL_MS);
    return () => window.clearInterval(timer);
  }, [words.length, media, store]);

  const scrollToCentre = useCallback(
    (top: number, bottom: number) => {
      area.current?.scrollTo({ top: layout.centredScrollTop(top, bottom, viewHeight), behavior: "smooth" });
    },
    [layout, viewHeight],
  );

  useEffect(() => {
    const index = segmentOfWord(segments, currentWord);
    if (index < 0 || !area.current) return;
    const top = layout.top(index);
    const bottom = layout.bottom(index);
    const viewTop = area.current.scrollTop;
    if (top < viewTop || bottom > viewTop + area.current.clientHeight) scrollToCentre(top, bottom);
    // Only a new current word or new segments move the list, not every layout change.
  }, [currentWord, segments]);

  const showMatch = (next: number) => {
    if (matches.length === 0) return;
    const wrapped = (next + matches.length) % matches.length;
    setCursor(wrapped);
    const wordIndex = matches[wrapped]!;
    const segment = segmentOfWord(segments, wordIndex);
    const element = area.current?.querySelector<HTMLElement>(`[data-index="${wordIndex}"]`);
    if (element && area.current) {
      const top = element.getBoundingClientRect().top - area.current.getBoundingClientRect().top + area.current.scrollTop;
      scrollToCentre(top, top + element.offsetHeight);
    } else if (segment >= 0) {
      scrollToCentre(layout.top(segment), layout.bottom(segment));
    }
  };
  const nextMatch = () => showMatch(Math.max(effectiveCursor, 0) + 1);
  const previousMatch = () => showMatch(Math.max(effectiveCursor, 0) - 1);

  const commitEdit = () => {
    setEditing((current) => {
      if (current) {
        const text = current.text.trim();
        if (text && text !== words[current.index]?.word) store.updateWordText(current.index, text);
      }
      return null;
    });
  };

  // Window-wide keys: search, and committing or cancelling a correction.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "f") {
        event.preventDefault();
        setSearchOpen(true);
        requestAnimationFrame(() => searchField.current?.focus());
        return;
      }
      if (editing) {
        if (event.key === "Enter") commitEdit();
        if (event.key === "Escape") setEditing(null);
        return;
      }
      if (!searchOpen) return;
      if (event.key === "Escape") {
        event.preventDefault();
        setSearchOpen(false);
      } else if (event.key === "Enter" && (!isFormControl(event.target) || event.target === searchField.current)) {
        if (event.shiftKey) previousMatch();
        else nextMatch();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  });

  /** A zone over words first..last; a cut deletes them the way every word deletion does. */
  const addWordZone = (kind: ZoneKind, first: number, last: number) => {
    if (kind === "cut") store.deleteWordRange(first, last);
    else store.addZone(kind, words[first]!.start, words[last]!.end, kind === "gain" ? gainModeDb : speedModeValue);
  };

  const zoneFromSelection = (kind: ZoneKind) => {
    const sorted = [...selected].sort((a, b) => a - b);
    const first = words[sorted[0]!];
    const last = words[sorted[sorted.length - 1]!];
    if (kind === "cut") {
      softAssert(first !== undefined, "cutSelectedWords: sorted[0] out of bounds");
      softAssert(last !== undefined, "cutSelectedWords: sorted[last] out of bounds");
    }
    if (first && last) addWordZone(kind, sorted[0]!, sorted[sorted.length - 1]!);
  };

  const reTranscribe = () => {
    if (reTranscribing) return;
    setReTranscribing(true);
    reTranscribeSelection(store)
      .catch((error: unknown) => {
        console.error("Re-transcribe error:", error);
        window.alert((error instanceof Error && error.message) || "Re-transcribe failed");
      })
      .finally(() => setReTranscribing(false));
  };

  const handlers = {
    onPress(index: number, event: React.MouseEvent) {
      event.preventDefault();
      if (event.ctrlKey) {
        if (media.current) media.current.currentTime = words[index]!.start;
        return;
      }
      if (mode) {
        setZoneDrag({ anchor: index, first: index, last: index });
        selectionAnchor.current = null;
        return;
      }
      dragged.current = false;
      if (event.shiftKey && selected.length > 0) {
        store.setSelectedWordIndices(indexRange(selected[0]!, index));
      } else {
        selectionAnchor.current = index;
        store.setSelectedWordIndices([index]);
      }
    },
    onEnter(index: number) {
      store.setHoveredWordIndex(index);
      if (zoneDrag) {
        const [first, last] = [Math.min(zoneDrag.anchor, index), Math.max(zoneDrag.anchor, index)];
        setZoneDrag({ ...zoneDrag, first, last });
      } else if (selectionAnchor.current !== null) {
        if (index !== selectionAnchor.current) dragged.current = true;
        store.setSelectedWordIndices(indexRange(selectionAnchor.current, index));
      }
    },
    onLeave() {
      store.setHoveredWordIndex(null);
    },
    onDoubleClick(index: number) {
      if (!mode) setEditing({ index, text: words[index]!.word });
    },
    onRestore(index: number) {
      const word = words[index];
      if (!word) return;
      for (const [kind, zone] of Object.entries(zonesOfWord(word, zones)) as [ZoneKind, TimeRange][]) {
        store.removeZone(kind, zone.id);
      }
    },
  };

  const onAreaMouseUp = () => {
    if (zoneDrag && mode) {
      softAssert(zoneDrag.first >= 0 && zoneDrag.first < words.length, "handleMouseUp: zoneDragRange.start out of bounds");
      softAssert(zoneDrag.last >= 0 && zoneDrag.last < words.length, "handleMouseUp: zoneDragRange.end out of bounds");
      const first = words[zoneDrag.first];
      const last = words[zoneDrag.last];
      if (first && last) addWordZone(mode, zoneDrag.first, zoneDrag.last);
    }
    setZoneDrag(null);
    selectionAnchor.current = null;
  };

  const onAreaClick = (event: React.MouseEvent) => {
    if (dragged.current) {
      dragged.current = false;
      return;
    }
    if (!(event.target as HTMLElement).closest(".word")) store.setSelectedWordIndices([]);
  };

  const [first, last] = layout.visibleRange(scrollTop, viewHeight, OVERSCAN_PX);
  return (
    <div className="transcript-view">
      <div className="transcript-header">
        <button type="button" className="toolbar-button" title="Find (Ctrl+F)" onClick={() => setSearchOpen(true)}>
          Find
        </button>
        {searchOpen && (
          <SearchBar
            query={query}
            counter={matches.length === 0 ? "0/0" : `${effectiveCursor + 1}/${matches.length}`}
            field={searchField}
            onQuery={(text) => {
              setQuery(text);
              setCursor(0);
            }}
            onNext={nextMatch}
            onPrevious={previousMatch}
            onClose={() => setSearchOpen(false)}
          />
        )}
        {selected.length > 0 && (
          <SelectionToolbar
            gainModeDb={gainModeDb}
            speedModeValue={speedModeValue}
            reTranscribing={reTranscribing}
            onZone={zoneFromSelection}
            onReTranscribe={reTranscribe}
          />
        )}
      </div>
      <div
        className="word-area"
        ref={area}
        onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
        onMouseUp={onAreaMouseUp}
        onClick={onAreaClick}
      >
        <div className="word-area-content" style={{ height: layout.totalHeight }}>
          {segments.slice(first, last).map((segment, offset) => (
            <SegmentItem
              key={`${segment.id}-${segment.globalStartIndex}`}
              segment={segment}
              top={layout.top(first + offset)}
              describe={describeIn(zonesNear(segment, zones))}
              hovered={hovered}
              editing={editing}
              onEditText={(text) => setEditing((current) => (current ? { ...current, text } : current))}
              onEditCommit={commitEdit}
              measure={measure(segment)}
              {...handlers}
            />
          ))}
        </div>
      </div>
    </div>
  );
}
