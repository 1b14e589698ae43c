/** What opening a file as media needs to know of it first. */
export interface MediaProbe {
  /** Resolves with the file's main codec ("" when it has neither picture nor sound) and its picture's size (0 × 0 without one). */
  probe(path: string): Promise<{ codec: string; width: number; height: number }>;
}

export type MediaCheck =
  | { kind: "media"; picture: { width: number; height: number } }
  | { kind: "not media"; reason: string }
  /** The file could not be looked at (no interpreter, say): opening goes on and the player tells. */
  | { kind: "unchecked" };

export const NOT_MEDIA_MESSAGE = "This file has no audio or video Quillcut can read.";

// The host's prefix for a script that ended in failure, followed by its last line: the script's
// own sentence when it refused the file, an exception's name when the script itself broke.
const SCRIPT_REFUSED = "Python script failed: ";
const SCRIPT_BROKE = /^[A-Za-z_.]*(Error|Exception|Interrupt)\b/;

/** Whether a file is media Quillcut can open, asked before anything of it is loaded. */
export async function checkMedia(media: MediaProbe, path: string): Promise<MediaCheck> {
  try {
    const info = await media.probe(path);
    return info.codec ? { kind: "media", picture: { width: info.width, height: info.height } } : { kind: "not media", reason: "The file has no audio or video stream" };
  } catch (failure) {
    const text = failure instanceof Error ? failure.message : String(failure);
    const reason = text.startsWith(SCRIPT_REFUSED) ? text.slice(SCRIPT_REFUSED.length) : "";
    return reason && !SCRIPT_BROKE.test(reason) ? { kind: "not media", reason } : { kind: "unchecked" };
  }
}
