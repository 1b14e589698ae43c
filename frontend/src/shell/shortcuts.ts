import { useCallback, useRef, useState } from "react";
import type { EditorStore } from "../core/editorStore";
import type { Playback } from "../playback/playbackContext";
import type { Keybinding } from "./keybindings";
import { useKeyScope } from "../ui/keyScope";
import { ShortcutDispatcher } from "./shortcutDispatcher";

/** What the main view does for the shortcuts that reach beyond the store and the player. */
export interface MainViewShortcuts {
  openFile(): void;
  save(): void;
  toggleExport(): void;
  quit(): void;
}

/** As a click on the transcript's Find control, then the focus in its field; nothing while no transcript is shown. */
function openTranscriptSearch(): void {
  const find = window.document.querySelector<HTMLButtonElement>('.transcript-view button[title="Find (Ctrl+F)"]');
  if (!find) return;
  find.click();
  requestAnimationFrame(() => window.document.querySelector<HTMLInputElement>(".transcript-view .search-field")?.focus());
}

/** As a click on the timeline's Zoom to selection control; nothing while it is not there or has nothing to zoom to. */
function zoomTimelineToSelection(): void {
  window.document.querySelector<HTMLButtonElement>(".timeline-zoom-selection:not(:disabled)")?.click();
}

/**
 * Puts the shortcut dispatcher in the global key scope for the main view's lifetime (one
 * shuttle rate for all of it) and holds the cheat sheet it toggles.
 */
export function useShortcuts(store: EditorStore, playback: Playback, actions: MainViewShortcuts) {
  const [cheatsheet, setCheatsheet] = useState<Keybinding[] | null>(null);
  const latest = useRef(actions);
  latest.current = actions;

  const [dispatcher] = useState(
    () =>
      new ShortcutDispatcher({
        storage: window.localStorage,
        store,
        player: () => (store.getState().videoPath ? playback.media.current : null),
        seekTo: (seconds) => playback.engine.seekTo(seconds),
        setRateScale: (rate) => playback.engine.setRateScale(rate),
        openFile: () => latest.current.openFile(),
        save: () => latest.current.save(),
        toggleExport: () => latest.current.toggleExport(),
        quit: () => latest.current.quit(),
        search: openTranscriptSearch,
        zoomToSelection: zoomTimelineToSelection,
        toggleCheatsheet: (list) => setCheatsheet((shown) => (shown ? null : list)),
      }),
  );
  useKeyScope("global", dispatcher.onKey);

  const closeCheatsheet = useCallback(() => setCheatsheet(null), []);
  return { cheatsheet, closeCheatsheet };
}
