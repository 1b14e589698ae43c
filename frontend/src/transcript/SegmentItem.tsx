import { RotateCcw } from "lucide-react";
import { Fragment, memo, useLayoutEffect, useRef } from "react";
import type { IndexedSegment } from "../core/transcript";
import type { WordLook } from "./wordStates";

/** How one word is drawn. */
export interface WordView {
  look: WordLook | null;
  lowConfidence: boolean;
  tooltip: string;
  /** The word lies in a zone, which a restore button can take away. */
  inZone: boolean;
}

export interface WordHandlers {
  onPress(index: number, event: React.MouseEvent): void;
  onEnter(index: number): void;
  onLeave(): void;
  onDoubleClick(index: number): void;
  onRestore(index: number): void;
  onEditText(text: string): void;
  onEditCommit(): void;
  /** The speaker's name was chosen, to rename or merge the speaker or select their words. */
  onSpeaker(speaker: string): void;
}

interface Props {
  segment: IndexedSegment;
  /** The segment starts a speaker's turn, so it shows the speaker's name. */
  startsTurn: boolean;
  top: number;
  /** Each of the segment's words, in order. */
  views: readonly WordView[];
  /** The hovered word when it is one of this segment's. */
  hovered: number | null;
  /** The word being corrected when it is one of this segment's. */
  editing: { index: number; text: string } | null;
  handlers: WordHandlers;
  /** Told the segment's element after every drawing, to keep its height. */
  onDrawn(segment: IndexedSegment, element: HTMLElement): void;
}

const sameView = (a: WordView, b: WordView) =>
  a.look === b.look && a.lowConfidence === b.lowConfidence && a.inZone === b.inZone && a.tooltip === b.tooltip;

/**
 * A long transcript shows dozens of segments at once and an edit changes one or two, so a segment
 * is drawn again only when something it shows changed.
 */
function unchanged(before: Props, after: Props): boolean {
  return (
    before.segment === after.segment &&
    before.startsTurn === after.startsTurn &&
    before.top === after.top &&
    before.hovered === after.hovered &&
    before.editing === after.editing &&
    before.handlers === after.handlers &&
    before.onDrawn === after.onDrawn &&
    before.views.length === after.views.length &&
    before.views.every((view, i) => sameView(view, after.views[i]!))
  );
}

/** One segment of the transcript: its speaker's name where a turn starts, and its words as flowing text. */
export const SegmentItem = memo(function SegmentItem(props: Props) {
  const { segment, views, hovered, editing, handlers } = props;
  const element = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (element.current) props.onDrawn(segment, element.current);
  });
  return (
    <div className="segment" style={{ top: props.top }} data-segment={segment.id} ref={element}>
      {props.startsTurn && segment.speaker && (
        <button
          type="button"
          className="speaker"
          title="Rename this speaker, merge them into another or select their words"
          onClick={() => handlers.onSpeaker(segment.speaker!)}
        >
          {segment.speaker}
        </button>
      )}
      <p className="segment-words">
        {segment.words.map((word, local) => {
          const index = segment.globalStartIndex + local;
          if (editing?.index === index) {
            return (
              <Fragment key={index}>
                <input
                  className="word-editor"
                  style={{ width: Math.max(8 * word.word.length, 48) }}
                  value={editing.text}
                  autoFocus
                  onFocus={(event) => event.target.select()}
                  onChange={(event) => handlers.onEditText(event.target.value)}
                  onBlur={handlers.onEditCommit}
                />{" "}
              </Fragment>
            );
          }
          const view = views[local]!;
          // Each word is one element: the list draws hundreds of them on every jump.
          return (
            <Fragment key={index}>
              <span
                className={`word${view.look ? ` look-${view.look}` : ""}${view.lowConfidence ? " low-confidence" : ""}`}
                data-index={index}
                title={view.tooltip}
                onMouseDown={(event) => handlers.onPress(index, event)}
                onMouseEnter={() => handlers.onEnter(index)}
                onMouseLeave={handlers.onLeave}
                onDoubleClick={() => handlers.onDoubleClick(index)}
              >
                {hovered === index && view.inZone && (
                  <button type="button" className="restore-button" onMouseDown={() => handlers.onRestore(index)}>
                    <RotateCcw size={12} aria-hidden="true" /> Restore
                  </button>
                )}
                {word.word}
              </span>{" "}
            </Fragment>
          );
        })}
      </p>
    </div>
  );
}, unchanged);
