import type { ZoneKind } from "../core/documentModel";
import { indexRange } from "./wordStates";

/** The transcript's pointer and correction state; the selection and hovered word live in the store. */
export interface WordEditing {
  /** Word where a plain press started a selection. */
  anchor: number | null;
  /** A selection drag reached another word, so the click that ends it keeps the selection. */
  dragged: boolean;
  /** A press in a drawing mode: its word and the current range of words. */
  zoneDrag: { anchor: number; first: number; last: number } | null;
  /** The word being corrected inline and the field's text. */
  editing: { index: number; text: string } | null;
}

export const IDLE_WORDS: WordEditing = { anchor: null, dragged: false, zoneDrag: null, editing: null };

export type WordEvent =
  | { type: "press"; index: number; ctrl: boolean; shift: boolean; mode: ZoneKind | null; selection: readonly number[] }
  | { type: "enter"; index: number }
  | { type: "leave" }
  /** A button released anywhere over the word area. */
  | { type: "areaRelease"; mode: ZoneKind | null }
  | { type: "areaClick"; onWord: boolean }
  | { type: "doubleClick"; index: number; mode: ZoneKind | null; text: string }
  | { type: "editText"; text: string }
  /** `original`: the word's text now, so an unchanged correction changes nothing. */
  | { type: "commit"; original: string | undefined }
  | { type: "cancel" };

export type WordEffect =
  | { type: "seek"; index: number }
  | { type: "select"; indices: number[] }
  | { type: "hover"; index: number | null }
  | { type: "zone"; kind: ZoneKind; first: number; last: number }
  | { type: "rename"; index: number; text: string };

export interface WordStep {
  state: WordEditing;
  effects: WordEffect[];
}

const only = (state: WordEditing, ...effects: WordEffect[]): WordStep => ({ state, effects });

function press(state: WordEditing, event: Extract<WordEvent, { type: "press" }>): WordStep {
  const { index } = event;
  // Ctrl+press only seeks; a press in a drawing mode starts a zone over words.
  if (event.ctrl) return only(state, { type: "seek", index });
  if (event.mode) return only({ ...state, anchor: null, zoneDrag: { anchor: index, first: index, last: index } });
  const plain = { ...state, dragged: false };
  if (event.shift && event.selection.length > 0) {
    return only(plain, { type: "select", indices: indexRange(event.selection[0]!, index) });
  }
  return only({ ...plain, anchor: index }, { type: "select", indices: [index] });
}

function enter(state: WordEditing, index: number): WordStep {
  const hover: WordEffect = { type: "hover", index };
  const { zoneDrag, anchor } = state;
  if (zoneDrag) {
    const first = Math.min(zoneDrag.anchor, index);
    const last = Math.max(zoneDrag.anchor, index);
    return only({ ...state, zoneDrag: { ...zoneDrag, first, last } }, hover);
  }
  if (anchor === null) return only(state, hover);
  return only({ ...state, dragged: state.dragged || index !== anchor }, hover, {
    type: "select",
    indices: indexRange(anchor, index),
  });
}

function commit(state: WordEditing, original: string | undefined): WordStep {
  const { editing } = state;
  if (!editing) return only(state);
  const done = { ...state, editing: null };
  const text = editing.text.trim();
  return text && text !== original ? only(done, { type: "rename", index: editing.index, text }) : only(done);
}

/** Selecting, zone dragging and correcting words: the next state and what the view must do. */
export function stepWords(state: WordEditing, event: WordEvent): WordStep {
  switch (event.type) {
    case "press":
      return press(state, event);
    case "enter":
      return enter(state, event.index);
    case "leave":
      return only(state, { type: "hover", index: null });
    case "areaRelease": {
      const { zoneDrag } = state;
      const idle = { ...state, zoneDrag: null, anchor: null };
      return zoneDrag && event.mode
        ? only(idle, { type: "zone", kind: event.mode, first: zoneDrag.first, last: zoneDrag.last })
        : only(idle);
    }
    case "areaClick":
      if (state.dragged) return only({ ...state, dragged: false });
      return event.onWord ? only(state) : only(state, { type: "select", indices: [] });
    case "doubleClick":
      return event.mode ? only(state) : only({ ...state, editing: { index: event.index, text: event.text } });
    case "editText":
      return only(state.editing ? { ...state, editing: { ...state.editing, text: event.text } } : state);
    case "commit":
      return commit(state, event.original);
    case "cancel":
      return only({ ...state, editing: null });
  }
}
