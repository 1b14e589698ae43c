import type { EditorStore } from "./editorStore";

/**
 * Calls `show` with the playhead now and each time it moves. The playback engine moves it every
 * frame while playing and once per seek, so a view drawn this way does no work while nothing plays.
 */
export function watchPlayhead(store: Pick<EditorStore, "getState" | "subscribe">, show: (seconds: number) => void): () => void {
  show(store.getState().currentTime);
  return store.subscribe((state, previous) => {
    if (state.currentTime !== previous.currentTime) show(state.currentTime);
  });
}
