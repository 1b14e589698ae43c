import { clipLabel, newClipId, reorderedClips } from "./additionalClips";
import type { BackgroundMusic, ZoomConfig } from "./documentModel";
import type { StoreContext } from "./storeContext";
import { removeById } from "./zones";

/** What the export adds around the edit: zoom, clips appended after the media, background music. */
export function outputOperations(ctx: StoreContext) {
  return {
    setZoomConfig(changes: Partial<ZoomConfig>): void {
      ctx.update({ zoomConfig: { ...ctx.get().zoomConfig, ...changes } });
    },

    addAdditionalClip(path: string, label?: string): void {
      if (!path) return;
      const clips = ctx.get().additionalClips;
      const clip = { id: newClipId(clips, ctx.now(), ctx.random), path, label: clipLabel(path, label) };
      ctx.update({ additionalClips: [...clips, clip] });
    },

    removeAdditionalClip(id: string): void {
      ctx.update({ additionalClips: removeById(ctx.get().additionalClips, id) });
    },

    /** Swaps the clip with the one `offset` places away; ignored when either is missing. */
    reorderAdditionalClip(id: string, offset: number): void {
      const reordered = reorderedClips(ctx.get().additionalClips, id, offset);
      if (reordered) ctx.update({ additionalClips: reordered });
    },

    setBackgroundMusic(music: BackgroundMusic | null): void {
      ctx.update({ backgroundMusic: music?.path ? music : null });
    },

    updateBackgroundMusic(changes: Partial<BackgroundMusic>): void {
      const music = ctx.get().backgroundMusic;
      if (music) ctx.update({ backgroundMusic: { ...music, ...changes } });
    },
  };
}
