import { useRef, useState } from "react";
import type { ZoneKind } from "../core/documentModel";
import type { EditorStore } from "../core/editorStore";
import type { PlayerMedia } from "../playback/playerMedia";
import { softAssert } from "../core/softAssert";
import { IDLE_WORDS, stepWords, type WordEffect, type WordEvent } from "./wordEditing";
import { addZoneOverWords } from "./wordZones";

interface Options {
  media: { current: PlayerMedia | null };
  mode: ZoneKind | null;
  /** The value a new gain or speed zone gets. */
  valueFor(kind: ZoneKind): number | undefined;
}

/** Feeds the word area's pointer events and the inline correction to their state machine and carries out its effects. */
export function useWordEditing(store: EditorStore, { media, mode, valueFor }: Options) {
  const [state, setState] = useState(IDLE_WORDS);
  const current = useRef(IDLE_WORDS);

  const run = (effect: WordEffect) => {
    const { words } = store.getState();
    if (effect.type === "seek") {
      if (media.current) media.current.currentTime = words[effect.index]!.start;
    } else if (effect.type === "select") store.setSelectedWordIndices(effect.indices);
    else if (effect.type === "hover") store.setHoveredWordIndex(effect.index);
    else if (effect.type === "rename") store.updateWordText(effect.index, effect.text);
    else {
      const { first, last } = effect;
      softAssert(first >= 0 && first < words.length, "handleMouseUp: zoneDragRange.start out of bounds");
      softAssert(last >= 0 && last < words.length, "handleMouseUp: zoneDragRange.end out of bounds");
      if (words[first] && words[last]) addZoneOverWords(store, effect.kind, { first, last }, valueFor(effect.kind));
    }
  };
  const dispatch = (event: WordEvent) => {
    const next = stepWords(current.current, event);
    if (next.state !== current.current) {
      current.current = next.state;
      setState(next.state);
    }
    next.effects.forEach(run);
  };
  const words = () => store.getState().words;

  return {
    zoneDrag: mode ? state.zoneDrag : null,
    editing: state.editing,
    word: {
      onPress(index: number, event: React.MouseEvent) {
        // No text selection and no focus change: the press is the editor's.
        event.preventDefault();
        const selection = store.getState().selectedWordIndices;
        dispatch({ type: "press", index, ctrl: event.ctrlKey, shift: event.shiftKey, mode, selection });
      },
      onEnter: (index: number) => dispatch({ type: "enter", index }),
      onLeave: () => dispatch({ type: "leave" }),
      onDoubleClick: (index: number) => dispatch({ type: "doubleClick", index, mode, text: words()[index]!.word }),
    },
    onAreaRelease: () => dispatch({ type: "areaRelease", mode }),
    onAreaClick: (event: React.MouseEvent) =>
      dispatch({ type: "areaClick", onWord: (event.target as HTMLElement).closest(".word") !== null }),
    onEditText: (text: string) => dispatch({ type: "editText", text }),
    commitEdit: () => dispatch({ type: "commit", original: words()[current.current.editing?.index ?? -1]?.word }),
    cancelEdit: () => dispatch({ type: "cancel" }),
  };
}
