import { RotateCcw } from "lucide-react";
import type { TimeRange, ZoneKind } from "../core/documentModel";
import type { IndexedSegment } from "../core/transcript";
import type { WordLook } from "./wordStates";

export interface WordView {
  look: WordLook | null;
  lowConfidence: boolean;
  tooltip: string;
  zones: Partial<Record<ZoneKind, TimeRange>>;
}

export interface WordHandlers {
  onPress(index: number, event: React.MouseEvent): void;
  onEnter(index: number): void;
  onLeave(): void;
  onDoubleClick(index: number): void;
  onRestore(index: number): void;
}

interface Props extends WordHandlers {
  segment: IndexedSegment;
  top: number;
  describe(index: number): WordView;
  hovered: number | null;
  editing: { index: number; text: string } | null;
  onEditText(text: string): void;
  onEditCommit(): void;
  measure(element: HTMLElement | null): void;
}

/** One segment of the transcript: its speaker and its words as flowing text. */
export function SegmentItem(props: Props) {
  const { segment, describe, hovered, editing } = props;
  return (
    <div className="segment" style={{ top: props.top }} data-segment={segment.id} ref={props.measure}>
      {segment.speaker && <div className="speaker">{segment.speaker}</div>}
      <p className="segment-words">
        {segment.words.map((word, local) => {
          const index = segment.globalStartIndex + local;
          if (editing?.index === index) {
            return (
              <span key={index}>
                <input
                  className="word-editor"
                  style={{ width: Math.max(8 * word.word.length, 48) }}
                  value={editing.text}
                  autoFocus
                  onFocus={(event) => event.target.select()}
                  onChange={(event) => props.onEditText(event.target.value)}
                  onBlur={props.onEditCommit}
                />{" "}
              </span>
            );
          }
          const view = describe(index);
          const inZone = Object.keys(view.zones).length > 0;
          return (
            <span key={index}>
              <span
                className={`word${view.look ? ` look-${view.look}` : ""}${view.lowConfidence ? " low-confidence" : ""}`}
                data-index={index}
                title={view.tooltip}
                onMouseDown={(event) => props.onPress(index, event)}
                onMouseEnter={() => props.onEnter(index)}
                onMouseLeave={props.onLeave}
                onDoubleClick={() => props.onDoubleClick(index)}
              >
                {hovered === index && inZone && (
                  <button type="button" className="restore-button" onMouseDown={() => props.onRestore(index)}>
                    <RotateCcw size={12} aria-hidden="true" /> Restore
                  </button>
                )}
                {word.word}
              </span>{" "}
            </span>
          );
        })}
      </p>
    </div>
  );
}
