import { useState } from "react";
import type { ZoneKind } from "../core/documentModel";
import type { EditorStore } from "../core/editorStore";
import type { PlayerMedia } from "../playback/playerMedia";
import { softAssert } from "../core/softAssert";
import { useLatest } from "../ui/useLatest";
import { IDLE_WORDS, stepWords, type WordEditing, type WordEffect, type WordEvent } from "./wordEditing";
import { addZoneOverWords } from "./wordZones";
import { realignCorrection } from "./realign";

interface Options {
  media: { current: PlayerMedia | null };
  mode: ZoneKind | null;
  /** The value a new gain or speed zone gets. */
  valueFor(kind: ZoneKind): number | undefined;
}

/**
 * Feeds the word area's pointer events and the inline correction to their state machine and carries out its effects.
 * The handlers stay the same functions for the view's life and read the options of the latest render, so the
 * segments they are handed to redraw only when what they show changes.
 */
export function useWordEditing(store: EditorStore, options: Options) {
  const [state, setState] = useState(IDLE_WORDS);
  const latest = useLatest(options);
  const [handlers] = useState(() => wordHandlers(store, latest, setState));
  return { zoneDrag: options.mode ? state.zoneDrag : null, editing: state.editing, ...handlers };
}

function wordHandlers(store: EditorStore, latest: { readonly current: Options }, show: (state: WordEditing) => void) {
  let current = IDLE_WORDS;
  const run = (effect: WordEffect) => {
    const { words } = store.getState();
    const { media, valueFor } = latest.current;
    if (effect.type === "seek") {
      if (media.current) media.current.currentTime = words[effect.index]!.start;
    } else if (effect.type === "select") store.setSelectedWordIndices(effect.indices);
    else if (effect.type === "hover") store.setHoveredWordIndex(effect.index);
    else if (effect.type === "rename") {
      store.updateWordText(effect.index, effect.text);
      // The corrected text is aligned to the sound again; meanwhile the word keeps its old edges.
      realignCorrection(store, effect.index).catch((error: unknown) => console.error("Re-align error:", error));
    }
    else {
      const { first, last } = effect;
      softAssert(first >= 0 && first < words.length, "handleMouseUp: zoneDragRange.start out of bounds");
      softAssert(last >= 0 && last < words.length, "handleMouseUp: zoneDragRange.end out of bounds");
      if (words[first] && words[last]) addZoneOverWords(store, effect.kind, { first, last }, valueFor(effect.kind));
    }
  };
  const dispatch = (event: WordEvent) => {
    const next = stepWords(current, event);
    if (next.state !== current) {
      current = next.state;
      show(next.state);
    }
    next.effects.forEach(run);
  };
  const words = () => store.getState().words;
  const mode = () => latest.current.mode;

  return {
    word: {
      onPress(index: number, event: React.MouseEvent) {
        // No text selection and no focus change: the press is the editor's.
        event.preventDefault();
        const selection = store.getState().selectedWordIndices;
        dispatch({ type: "press", index, ctrl: event.ctrlKey, shift: event.shiftKey, mode: mode(), selection });
      },
      onEnter: (index: number) => dispatch({ type: "enter", index }),
      onLeave: () => dispatch({ type: "leave" }),
      onDoubleClick: (index: number) => dispatch({ type: "doubleClick", index, mode: mode(), text: words()[index]!.word }),
    },
    onAreaRelease: () => dispatch({ type: "areaRelease", mode: mode() }),
    onAreaClick: (event: React.MouseEvent) =>
      dispatch({ type: "areaClick", onWord: (event.target as HTMLElement).closest(".word") !== null }),
    onEditText: (text: string) => dispatch({ type: "editText", text }),
    commitEdit: () => dispatch({ type: "commit", original: words()[current.editing?.index ?? -1]?.word }),
    cancelEdit: () => dispatch({ type: "cancel" }),
  };
}
