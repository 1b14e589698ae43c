import type { EditorStore } from "./editorStore";
import { errorText } from "./result";

/** Tells the size of a media file's picture, 0 × 0 for sound alone. */
export type PictureProbe = (path: string) => Promise<{ width: number; height: number }>;

/**
 * Probes the picture of media opened without a probe first (a project, the remembered media, a
 * recovery), once per path. A probe that answers after other media was opened is dropped; one
 * that fails leaves the layout to the file's ending.
 */
export function watchMediaPicture(store: Pick<EditorStore, "getState" | "subscribe" | "setMediaPicture">, probe: PictureProbe): () => void {
  let asked: string | null = null;
  const check = (path: string | null) => {
    const { mediaPicture } = store.getState();
    if (!path || mediaPicture?.path === path || asked === path) return;
    asked = path;
    probe(path).then(
      ({ width, height }) => {
        if (store.getState().videoPath === path) store.setMediaPicture(path, width, height);
      },
      (error: unknown) => console.error("Failed to probe the media's picture:", errorText(error)),
    );
  };
  check(store.getState().videoPath);
  return store.subscribe((state, previous) => {
    if (state.videoPath !== previous.videoPath) check(state.videoPath);
  });
}
