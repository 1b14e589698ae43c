import { useEffect, useMemo, useState } from "react";
import { useShallow } from "zustand/react/shallow";
import type { TimeRange } from "../core/documentModel";
import { cutCover } from "../core/keepSegments";
import { softAssert } from "../core/softAssert";
import { speakerName, speakersOf, turnStarts } from "../core/speakers";
import { newZoneValue, ZONE_KIND_TABLE, zoneListsOf, type ZoneKind, type ZoneLists, type ZoneMode, type ZoneModeValues } from "../core/zoneKinds";
import { usePlayback } from "../playback/playbackContext";
import { useEditor, useEditorStore } from "../core/editorContext";
import { watchPlayhead } from "../core/playhead";
import { isFormControl } from "../ui/formControl";
import { useKeyScope } from "../ui/keyScope";
import { useLatest } from "../ui/useLatest";
import { failureNotice, messages } from "../ui/messages";
import { joinWordsAligned } from "./realign";
import { reTranscribeSelection } from "./reTranscribe";
import { unalignedNote } from "./reviewQueue";
import { SearchBar } from "./SearchBar";
import { SegmentItem, type WordHandlers, type WordView } from "./SegmentItem";
import { SelectionToolbar } from "./SelectionToolbar";
import { SpeakerBar } from "./SpeakerBar";
import { transcriptKeyCommand, type TranscriptKeyCommand } from "./transcriptSearch";
import { useSegmentLayout } from "./useSegmentLayout";
import { useTranscriptSearch } from "./useTranscriptSearch";
import { useWordEditing } from "./useWordEditing";
import { isLowConfidence, readConfidenceThreshold, wordLook, wordTooltip, zonesOfWord } from "./wordStates";
import { addZoneOverWords, selectedRuns } from "./wordZones";
import "./transcript.css";
import { ADVICE } from "../ui/advice";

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
  const unaligned = useMemo(() => unalignedNote(words, language), [words, language]);
  const zones = useEditor(useShallow(zoneListsOf));
  const selected = useEditor((s) => s.selectedWordIndices);
  const hovered = useEditor((s) => s.hoveredWordIndex);
  const [currentWord, setCurrentWord] = useState(-1);
  const [reTranscribing, setReTranscribing] = useState(false);
  // The speaker whose name was chosen in the transcript, for the speaker bar.
  const [speaker, setSpeaker] = useState<string | null>(null);
  const speakers = useMemo(() => speakersOf(words), [words]);
  const turns = useMemo(() => turnStarts(segments), [segments]);
  const shownSpeaker = speaker !== null && speakers.includes(speaker) ? speaker : null;

  const valueFor = (kind: ZoneKind) => newZoneValue(kind, modeValues);
  const list = useSegmentLayout(segments, turns);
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
    const runs = selectedRuns(selected, words.length);
    softAssert(runs !== null, "zoneFromSelection: a selected word is out of bounds");
    if (runs) addZoneOverWords(store, kind, runs, valueFor(kind));
  };

  // Only a stretch of neighbouring words joins into one.
  const runs = selectedRuns(selected, words.length);
  const joining = runs?.length === 1 ? runs[0]! : null;
  const joinable =
    joining !== null &&
    joining.last > joining.first &&
    segments.some((s) => s.globalStartIndex <= joining.first && joining.last < s.globalStartIndex + s.words.length);
  const join = () => {
    if (joining) void joinWordsAligned(store, joining.first, joining.last);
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
            ADVICE.reTranscribeFailed.sentence,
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
    onSpeaker: setSpeaker,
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
            onSelectAll={search.matches.length > 0 ? () => store.setSelectedWordIndices(search.matches) : null}
          />
        )}
        {unaligned && (
          <span className="transcript-note" title={unaligned.title}>
            {unaligned.text}
          </span>
        )}
        {shownSpeaker !== null && (
          <SpeakerBar
            key={shownSpeaker}
            speaker={shownSpeaker}
            speakers={speakers}
            onRename={(name) => {
              const renamed = store.renameSpeaker(shownSpeaker, name);
              // The bar stays with the speaker under their new name (a merge's too).
              if (renamed) setSpeaker(speakerName(name));
              return renamed;
            }}
            onMerge={(into) => {
              store.renameSpeaker(shownSpeaker, into);
              setSpeaker(null);
            }}
            onSelectWords={() => store.selectSpeakerWords(shownSpeaker)}
            onClose={() => setSpeaker(null)}
          />
        )}
        {selected.length > 0 && (
          <SelectionToolbar
            modeValues={modeValues}
            reTranscribing={reTranscribing}
            onZone={zoneFromSelection}
            onReTranscribe={reTranscribe}
            onJoin={joinable ? join : undefined}
            speakers={speakers}
            onSpeaker={(name) => store.assignSpeaker(selected, name)}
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
                startsTurn={turns[first + offset]!}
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
