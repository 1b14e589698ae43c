import { useEffect, useMemo, useState } from "react";
import { useShallow } from "zustand/react/shallow";
import type { TimeRange } from "../core/documentModel";
import { cutCover } from "../core/keepSegments";
import { softAssert } from "../core/softAssert";
import { newZoneValue, ZONE_KIND_TABLE, zoneListsOf, type ZoneKind, type ZoneLists, type ZoneMode, type ZoneModeValues } from "../core/zoneKinds";
import { usePlayback } from "../playback/playbackContext";
import { useEditor, useEditorStore } from "../core/editorContext";
import { watchPlayhead } from "../core/playhead";
import { isFormControl } from "../ui/formControl";
import { useKeyScope } from "../ui/keyScope";
import { useLatest } from "../ui/useLatest";
import { failureNotice, messages } from "../ui/messages";
import { reTranscribeSelection } from "./reTranscribe";
import { unalignedTranscript } from "./reviewQueue";
import { SearchBar } from "./SearchBar";
import { SegmentItem, type WordHandlers, type WordView } from "./SegmentItem";
import { SelectionToolbar } from "./SelectionToolbar";
import { transcriptKeyCommand, type TranscriptKeyCommand } from "./transcriptSearch";
import { useSegmentLayout } from "./useSegmentLayout";
import { useTranscriptSearch } from "./useTranscriptSearch";
import { useWordEditing } from "./useWordEditing";
import { isLowConfidence, readConfidenceThreshold, wordLook, wordTooltip, zonesOfWord } from "./wordStates";
import { addZoneOverWords, selectedSpan } from "./wordZones";
import "./transcript.css";

interface Props {
  /** The zone-drawing mode of the toolbar, if one is on. */
  mode: ZoneMode;
  /** The numbers new gain and speed zones get. */
  modeValues: ZoneModeValues;
}

/** The zones of each kind that overlap a stretch of time, so each drawn word scans only those. */
function zonesNear(stretch: { start: number; end: number }, zones: ZoneLists): ZoneLists {
  const near = <T extends TimeRange>(list: readonly T[]) => list.filter((z) => z.end >= stretch.start && z.start <= stretch.end);
  return Object.fromEntries(ZONE_KIND_TABLE.map(({ list }) => [list, near(zones[list])])) as ZoneLists;
}

/** The transcript as editable text: select, cut into zones, restore, correct, search, follow playback. */
export function TranscriptView({ mode, modeValues }: Props) {
  const store = useEditorStore();
  const { media } = usePlayback();
  const words = useEditor((s) => s.words);
  const segments = useEditor((s) => s.segments);
  const language = useEditor((s) => s.language);
  const unaligned = useMemo(() => unalignedTranscript(words), [words]);
  const zones = useEditor(useShallow(zoneListsOf));
  const selected = useEditor((s) => s.selectedWordIndices);
  const hovered = useEditor((s) => s.hoveredWordIndex);
  const [currentWord, setCurrentWord] = useState(-1);
  const [reTranscribing, setReTranscribing] = useState(false);

  const valueFor = (kind: ZoneKind) => newZoneValue(kind, modeValues);
  const list = useSegmentLayout(segments);
  const search = useTranscriptSearch(words, list.reveal);
  const pointer = useWordEditing(store, { media, mode, valueFor });

  const keyCommands: Record<TranscriptKeyCommand, () => void> = {
    "open-search": search.find,
    "close-search": search.close,
    "next-match": search.next,
    "previous-match": search.previous,
    "commit-edit": pointer.commitEdit,
    "cancel-edit": pointer.cancelEdit,
  };
  useKeyScope(
    "transcript",
    (event) => {
      const command = transcriptKeyCommand(event, {
        editing: pointer.editing !== null,
        searchOpen: search.open,
        inFormControl: isFormControl(event.target),
        inSearchField: event.target === search.field.current,
      });
      if (command === null) return "pass";
      keyCommands[command]();
      event.preventDefault();
      // Escape goes on to the main view, which ends its drawing modes on it; an Enter that went on
      // to a focused find button would step a second time.
      return event.key === "Escape" ? "pass" : "stop";
    },
    { whileTyping: true },
  );

  // Following playback: the word under the playhead, looked up only when the playhead moves.
  useEffect(() => {
    if (words.length === 0) return;
    return watchPlayhead(store, (position) => setCurrentWord(store.getWordAtTime(position)));
  }, [words.length, store]);

  useEffect(() => {
    list.follow(currentWord);
    // Only a new current word or new segments move the list, not every layout change.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [currentWord, segments]);

  const selectedSet = useMemo(() => new Set(selected), [selected]);
  const threshold = readConfidenceThreshold(window.localStorage);
  const { zoneDrag } = pointer;

  const describeIn = (near: ZoneLists) => (index: number): WordView => {
    const word = words[index]!;
    const wordZones = zonesOfWord(word, near);
    const inZone = Object.keys(wordZones).length > 0;
    const lowConfidence = isLowConfidence(word, threshold, inZone);
    return {
      inZone,
      lowConfidence,
      tooltip: wordTooltip(word, lowConfidence),
      look: wordLook({
        zones: wordZones,
        cut: cutCover(word, near.cutRanges),
        dragMode: zoneDrag && index >= zoneDrag.first && index <= zoneDrag.last ? mode : null,
        selected: selectedSet.has(index),
        hovered: hovered === index,
        currentMatch: index === search.currentMatch,
        current: index === currentWord,
        match: search.matchSet.has(index),
      }),
    };
  };

  const zoneFromSelection = (kind: ZoneKind) => {
    const span = selectedSpan(selected, words.length);
    if (kind === "cut") {
      const sorted = [...selected].sort((a, b) => a - b);
      softAssert(words[sorted[0]!] !== undefined, "cutSelectedWords: sorted[0] out of bounds");
      softAssert(words[sorted[sorted.length - 1]!] !== undefined, "cutSelectedWords: sorted[last] out of bounds");
    }
    if (span) addZoneOverWords(store, kind, span, valueFor(kind));
  };

  const reTranscribe = () => {
    if (reTranscribing) return;
    setReTranscribing(true);
    reTranscribeSelection(store)
      .catch((error: unknown) => {
        console.error("Re-transcribe error:", error);
        void messages.tell(
          failureNotice(
            "Re-transcribe failed",
            "Quillcut could not transcribe the selected words again. Check that the processing service is running, then try again.",
            (error instanceof Error && error.message) || "Re-transcribe failed",
          ),
        );
      })
      .finally(() => setReTranscribing(false));
  };

  const onRestore = (index: number) => {
    const word = words[index];
    if (!word) return;
    for (const [kind, zone] of Object.entries(zonesOfWord(word, zones)) as [ZoneKind, TimeRange][]) {
      store.removeZone(kind, zone.id);
    }
  };
  const restore = useLatest(onRestore);
  // The same functions on every drawing, so that segments whose words look the same are not drawn again.
  const [handlers] = useState<WordHandlers>(() => ({
    ...pointer.word,
    onRestore: (index) => restore.current(index),
    onEditText: pointer.onEditText,
    onEditCommit: pointer.commitEdit,
  }));

  const [first, last] = list.visible;
  const shown = segments.slice(first, last);
  // Thousands of cuts but a few dozen segments in reach: the zones are sifted once for all of them.
  const reach = shown.reduce(
    (span, segment) => ({ start: Math.min(span.start, segment.start), end: Math.max(span.end, segment.end) }),
    { start: Infinity, end: -Infinity },
  );
  const inReach = zonesNear(reach, zones);
  return (
    <div className="transcript-view">
      <div className="transcript-header">
        <button type="button" className="toolbar-button" title="Find (Ctrl+F)" onClick={search.show}>
          Find
        </button>
        {search.open && (
          <SearchBar
            query={search.query}
            counter={search.counter}
            field={search.field}
            onQuery={search.type}
            onNext={search.next}
            onPrevious={search.previous}
            onClose={search.close}
          />
        )}
        {unaligned && (
          <span
            className="transcript-note"
            title="No alignment model for this language could be had on this machine: cuts between touching words may clip them by a few hundredths of a second"
          >
            Word edges are the recogniser&apos;s, not aligned to the sound{language ? ` (${language})` : ""}
          </span>
        )}
        {selected.length > 0 && (
          <SelectionToolbar
            modeValues={modeValues}
            reTranscribing={reTranscribing}
            onZone={zoneFromSelection}
            onReTranscribe={reTranscribe}
          />
        )}
      </div>
      <div
        className="word-area"
        ref={list.area}
        onScroll={list.onScroll}
        onMouseUp={pointer.onAreaRelease}
        onClick={pointer.onAreaClick}
      >
        <div className="word-area-content" style={{ height: list.layout.totalHeight }}>
          {shown.map((segment, offset) => {
            const describe = describeIn(zonesNear(segment, inReach));
            const holds = (index: number | null | undefined) =>
              index != null && index >= segment.globalStartIndex && index < segment.globalStartIndex + segment.words.length;
            return (
              <SegmentItem
                key={`${segment.id}-${segment.globalStartIndex}`}
                segment={segment}
                top={list.layout.top(first + offset)}
                views={segment.words.map((_, local) => describe(segment.globalStartIndex + local))}
                hovered={holds(hovered) ? hovered : null}
                editing={holds(pointer.editing?.index) ? pointer.editing : null}
                handlers={handlers}
                onDrawn={list.measure}
              />
            );
          })}
        </div>
      </div>
    </div>
  );
}
