/**
 * The window event by which the host hands over files dropped onto the window from outside: the
 * page itself cannot learn a dropped file's path. Its detail is `{ paths: string[] }`.
 */
export const HOST_FILE_DROP = "host-file-drop";

/** Hears the host's file drops; returns the disposer. A drop without paths is ignored. */
export function onHostFileDrop(target: EventTarget, listener: (paths: string[]) => void): () => void {
  const handle = (event: Event) => {
    const paths: unknown = (event as CustomEvent<{ paths?: unknown } | null>).detail?.paths;
    if (!Array.isArray(paths)) return;
    const texts = paths.filter((path): path is string => typeof path === "string" && path.length > 0);
    if (texts.length > 0) listener(texts);
  };
  target.addEventListener(HOST_FILE_DROP, handle);
  return () => target.removeEventListener(HOST_FILE_DROP, handle);
}
