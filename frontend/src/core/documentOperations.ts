import { initialState } from "./documentModel";
import { mediaUrl } from "./mediaAddress";
import { readFields } from "./documentSchema";
import { projectRecord, withValidZones, type LoadableRecord, type ProjectRecord } from "./projectFile";
import type { StoreContext } from "./storeContext";

/** Opening media, loading and saving projects, New Project. */
export function documentOperations(ctx: StoreContext) {
  return {
    setBackendUrl(url: string): void {
      ctx.update({ backendUrl: url });
    },

    setProjectFilePath(path: string | null): void {
      ctx.update({ projectFilePath: path });
    },

    /** The document was written to `path` from a record created at `createdAt`. */
    savedTo(path: string, createdAt: string): void {
      ctx.update({ projectFilePath: path, createdAt });
    },

    setExportedAudioPath(path: string | null): void {
      ctx.update({ exportedAudioPath: path });
    },

    setTranscriptionModel(name: string | null): void {
      if (name) ctx.update({ transcriptionModel: name });
    },

    /** Opens media: a fresh document for it, keeping the service address and the padding. */
    loadVideo(path: string): void {
      if (!path) return;
      const { backendUrl, zonePreviewPaddingSeconds } = ctx.get();
      ctx.update({
        ...initialState(backendUrl, zonePreviewPaddingSeconds),
        videoPath: path,
        videoUrl: mediaUrl(backendUrl, path),
      });
    },

    /**
     * Points the document at media that moved: same transcript and zones, new path. The
     * length is learned again from the media itself.
     */
    relocateMedia(path: string): void {
      if (!path || !ctx.get().videoPath) return;
      ctx.update({ videoPath: path, videoUrl: mediaUrl(ctx.get().backendUrl, path), duration: 0 });
    },

    /** The project record of the open document; throws "No video loaded" without media. */
    saveProject(): ProjectRecord {
      return projectRecord(ctx.get(), new Date(ctx.now()).toISOString());
    },

    /**
     * Replaces the document by a checked project or autosave record in one update and
     * returns how many invalid zones it dropped. Zones are judged against the media open
     * before the load.
     */
    loadProject(record: LoadableRecord): number {
      const { backendUrl, zonePreviewPaddingSeconds, projectFilePath, duration } = ctx.get();
      const { fields, dropped } = withValidZones(readFields(record, backendUrl), duration);
      ctx.ids.skipPast(fields);
      const createdAt = typeof record.createdAt === "string" ? record.createdAt : null;
      ctx.update({ ...initialState(backendUrl, zonePreviewPaddingSeconds), projectFilePath, createdAt, ...fields });
      return dropped;
    },

    /** New Project: nothing open; only the service address and the padding setting carry over. */
    reset(): void {
      const { backendUrl, zonePreviewPaddingSeconds } = ctx.get();
      ctx.update(initialState(backendUrl, zonePreviewPaddingSeconds));
    },
  };
}
