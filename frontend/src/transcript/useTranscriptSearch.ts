import { useMemo, useRef, useState } from "react";
import type { Word } from "../core/transcript";
import { CLOSED_SEARCH, effectiveCursor, searchCounter, stepSearch, type SearchEvent } from "./transcriptSearch";
import { searchMatches } from "./wordStates";

/** The find bar's state and matches; stepping to a match asks `reveal` to bring its word into view. */
export function useTranscriptSearch(words: readonly Word[], reveal: (wordIndex: number) => void) {
  const [state, setState] = useState(CLOSED_SEARCH);
  const field = useRef<HTMLInputElement>(null);
  // Matches are marked only while the bar shows: Esc takes the marks away with it.
  const shown = state.open ? state.query : "";
  const matches = useMemo(() => searchMatches(words, shown), [words, shown]);
  const matchSet = useMemo(() => new Set(matches), [matches]);
  const cursor = effectiveCursor(state, matches.length);

  const apply = (event: SearchEvent) => setState((old) => stepSearch(old, event));
  const step = (by: 1 | -1) => {
    const next = stepSearch(state, { type: "step", by, matchCount: matches.length });
    setState(next);
    if (matches.length > 0) reveal(matches[next.cursor]!);
  };

  return {
    open: state.open,
    query: state.query,
    counter: searchCounter(state, matches.length),
    matches,
    matchSet,
    currentMatch: cursor >= 0 ? matches[cursor]! : -1,
    field,
    show: () => apply({ type: "open" }),
    /** Opens the bar with the focus in its field, once it is drawn. */
    find: () => {
      apply({ type: "open" });
      requestAnimationFrame(() => field.current?.focus());
    },
    close: () => apply({ type: "close" }),
    type: (query: string) => apply({ type: "type", query }),
    next: () => step(1),
    previous: () => step(-1),
  };
}
