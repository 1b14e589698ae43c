import { Check, ListChecks, Pencil, Play, X } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { usePlayback } from "../playback/playbackContext";
import { useEditor, useEditorStore } from "../core/editorContext";
import { speakersOf } from "../core/speakers";
import type { PanelProps } from "../ui/panels";
import { playPreview } from "../timeline/zonePreview";
import { PanelTitle } from "../ui/controls";
import { correctWord } from "./realign";
import type { ReviewItem } from "./reviewQueue";
import { useReviewQueue } from "./useReviewQueue";
import "./review.css";

/** The words likely to be wrong, to hear and accept, correct or cut one after another. */
export function ReviewPanel(_props: PanelProps) {
  const store = useEditorStore();
  const { media, engine } = usePlayback();
  const queue = useReviewQueue();
  const words = useEditor((s) => s.words);
  const speakers = useMemo(() => speakersOf(words), [words]);
  const [position, setPosition] = useState(0);
  const [editing, setEditing] = useState<{ index: number; text: string } | null>(null);
  const stopPlaying = useRef<(() => void) | null>(null);
  const list = useRef<HTMLUListElement>(null);
  const current = queue[Math.min(position, queue.length - 1)];

  useEffect(() => () => stopPlaying.current?.(), []);

  const show = (item: ReviewItem | undefined) => {
    if (!item) return;
    store.setSelectedWordIndices([item.index]);
    engine.seekTo(item.word.start);
  };
  const walk = (to: number) => {
    const next = Math.max(0, Math.min(queue.length - 1, to));
    setPosition(next);
    show(queue[next]);
  };
  const play = (item: ReviewItem) => {
    const element = media.current;
    if (!element) return;
    stopPlaying.current?.();
    stopPlaying.current = playPreview(element, item.word.start, item.word.end, store.setCurrentTime);
  };
  const accept = (item: ReviewItem) => store.acceptWord(item.index);
  const cut = (item: ReviewItem) => store.deleteWordRange(item.index, item.index);
  const correct = () => {
    if (!editing) return;
    const text = editing.text.trim();
    // Corrected, the word is reviewed, and stays so once its new edges are aligned.
    if (text) void correctWord(store, editing.index, text);
    setEditing(null);
    list.current?.focus();
  };

  const onKey = (event: KeyboardEvent<HTMLUListElement>) => {
    if (editing || !current) return;
    const action: Record<string, () => void> = {
      ArrowDown: () => walk(position + 1),
      ArrowUp: () => walk(position - 1),
      Enter: () => accept(current),
      Delete: () => cut(current),
      p: () => play(current),
    };
    const run = action[event.key];
    if (!run) return;
    // The list answers these keys itself: the editor's own shortcuts would cut the selection or move the playhead.
    event.preventDefault();
    event.stopPropagation();
    run();
  };

  return (
    <div className="panel-stack">
      <PanelTitle icon={<ListChecks size={16} />} title="Review">
        Words the recogniser may have got wrong. ↑ and ↓ walk the list, Enter accepts a word, Delete cuts it, P plays it.
      </PanelTitle>
      {queue.length === 0 ? (
        <p className="muted">Nothing to review.</p>
      ) : (
        <ul className="panel-list review-list" role="listbox" aria-label="Words to review" tabIndex={0} ref={list} onKeyDown={onKey}>
          {queue.map((item, i) => (
            <li
              key={`${item.index}:${item.word.start}`}
              role="option"
              aria-selected={item === current}
              className={`panel-list-item review-item${item === current ? " current" : ""}`}
              onClick={() => {
                setPosition(i);
                show(item);
              }}
            >
              {editing?.index === item.index ? (
                <input
                  className="panel-input grow"
                  aria-label="Correct the word"
                  autoFocus
                  value={editing.text}
                  onChange={(event) => setEditing({ index: item.index, text: event.target.value })}
                  onKeyDown={(event) => {
                    event.stopPropagation();
                    if (event.key === "Enter") correct();
                    if (event.key === "Escape") setEditing(null);
                  }}
                />
              ) : (
                <span className="review-word grow">
                  {item.word.word}
                  <span className="muted review-reasons">{item.reasons.join(", ")}</span>
                  {item.reasons.includes("speaker uncertain") && (
                    <select
                      className="review-speaker"
                      aria-label="Who says this word"
                      title="Say who speaks this word"
                      value={item.word.speaker ?? ""}
                      onClick={(event) => event.stopPropagation()}
                      onChange={(event) => store.assignSpeaker([item.index], event.target.value)}
                    >
                      {speakers.map((speaker) => (
                        <option key={speaker} value={speaker}>
                          {speaker}
                        </option>
                      ))}
                    </select>
                  )}
                </span>
              )}
              <button type="button" className="icon-button" aria-label="Play this word" title="Play this word" onClick={() => play(item)}>
                <Play size={14} aria-hidden="true" />
              </button>
              <button type="button" className="icon-button" aria-label="Accept" title="Keep the word as it is" onClick={() => accept(item)}>
                <Check size={14} aria-hidden="true" />
              </button>
              <button
                type="button"
                className="icon-button"
                aria-label="Correct"
                title="Type the word as it was said"
                onClick={() => setEditing({ index: item.index, text: item.word.word })}
              >
                <Pencil size={14} aria-hidden="true" />
              </button>
              <button type="button" className="icon-button" aria-label="Delete" title="Cut the word from the recording" onClick={() => cut(item)}>
                <X size={14} aria-hidden="true" />
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
