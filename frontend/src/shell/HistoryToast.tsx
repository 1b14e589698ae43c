import { useEffect, useState } from "react";
import type { EditorStore } from "../core/editorStore";
import { Toast } from "../ui/Toast";

/** How long "Undo: …" stays up; a further step replaces it and starts over. */
export const HISTORY_TOAST_MS = 2500;

/** Says for a moment what an undo or redo stepped over. */
export function HistoryToast({ store }: { store: EditorStore }) {
  const [text, setText] = useState<string | null>(null);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const stop = store.onHistoryStep(({ direction, label }) => {
      setText(`${direction}: ${label}`);
      clearTimeout(timer);
      timer = setTimeout(() => setText(null), HISTORY_TOAST_MS);
    });
    return () => {
      stop();
      clearTimeout(timer);
    };
  }, [store]);
  return text === null ? null : <Toast text={text} />;
}
