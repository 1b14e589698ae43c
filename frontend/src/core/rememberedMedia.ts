import type { EditorStore } from "./editorStore";

export const LAST_MEDIA_PATH_KEY = "quillcut:lastMediaPath";

export type SessionStorage = Pick<Storage, "getItem" | "setItem" | "removeItem">;

/** Keeps the open media's path in the session storage, so a reload of the interface can reopen it. */
export function rememberMediaPath(store: EditorStore, session: SessionStorage): () => void {
  return store.subscribe((state, previous) => {
    if (state.videoPath === previous.videoPath) return;
    if (state.videoPath) session.setItem(LAST_MEDIA_PATH_KEY, state.videoPath);
    else session.removeItem(LAST_MEDIA_PATH_KEY);
  });
}

/** At start with nothing open, reopens the remembered media (its transcript is not restored). */
export function reopenRememberedMedia(store: EditorStore, session: SessionStorage): void {
  if (store.getState().videoPath) return;
  const path = session.getItem(LAST_MEDIA_PATH_KEY);
  if (path) store.loadVideo(path);
}
