/** The find bar: shown or not, its text, and which match is current. */
export interface SearchState {
  open: boolean;
  query: string;
  cursor: number;
}

export const CLOSED_SEARCH: SearchState = { open: false, query: "", cursor: 0 };

export type SearchEvent =
  | { type: "open" }
  /** Hides the bar and its marks; the query stays for the next time it opens. */
  | { type: "close" }
  | { type: "type"; query: string }
  | { type: "step"; by: 1 | -1; matchCount: number };

/** The cursor as far as the matches reach: −1 without matches. */
export const effectiveCursor = (state: SearchState, matchCount: number) => Math.min(state.cursor, matchCount - 1);

/** "0/0" without matches, else the current match's number and the count. */
export function searchCounter(state: SearchState, matchCount: number): string {
  return matchCount === 0 ? "0/0" : `${effectiveCursor(state, matchCount) + 1}/${matchCount}`;
}

export function stepSearch(state: SearchState, event: SearchEvent): SearchState {
  switch (event.type) {
    case "open":
      return { ...state, open: true };
    case "close":
      return { ...state, open: false };
    case "type":
      return { ...state, query: event.query, cursor: 0 };
    case "step": {
      const count = event.matchCount;
      if (count === 0) return state;
      const from = Math.max(effectiveCursor(state, count), 0);
      return { ...state, cursor: (from + event.by + count) % count };
    }
  }
}

/** What a key does in the transcript view, from most to least pressing. */
export type TranscriptKeyCommand = "open-search" | "close-search" | "next-match" | "previous-match" | "commit-edit" | "cancel-edit";

export interface TranscriptKeyContext {
  editing: boolean;
  searchOpen: boolean;
  /** The key is aimed at a text field, a text area or a drop-down. */
  inFormControl: boolean;
  /** The key is aimed at the find bar's own field. */
  inSearchField: boolean;
}

interface Press {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}

/**
 * The transcript's own keys. Ctrl+F finds from anywhere, even a text field; a word being
 * corrected takes Enter and Escape; the open find bar takes Escape, and Enter unless another
 * text field has the focus.
 */
export function transcriptKeyCommand(press: Press, context: TranscriptKeyContext): TranscriptKeyCommand | null {
  if ((press.ctrlKey || press.metaKey) && press.key.toLowerCase() === "f") return "open-search";
  if (context.editing) {
    if (press.key === "Enter") return "commit-edit";
    return press.key === "Escape" ? "cancel-edit" : null;
  }
  if (!context.searchOpen) return null;
  if (press.key === "Escape") return "close-search";
  if (press.key !== "Enter" || (context.inFormControl && !context.inSearchField)) return null;
  return press.shiftKey ? "previous-match" : "next-match";
}
