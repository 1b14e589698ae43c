import { useEffect, useState } from "react";
import type { EditorState } from "../core/documentModel";
import { useEditorStore } from "../core/editorContext";
import { ZONE_KIND_TABLE } from "../core/zoneKinds";
import type { ExportOptions } from "./exportOptions";
import { askCopyDecision, type CopyDecision } from "./exportRun";

// Options and zones change in bursts (a slider, a drag): the service is asked once they rest.
const SETTLE_MS = 300;

// What the decision reads from the document; a change of any of them asks again.
const EDIT_FIELDS: readonly (keyof EditorState)[] = [
  "videoPath",
  "duration",
  ...ZONE_KIND_TABLE.map((row) => row.list),
  "globalGainDb",
  "additionalClips",
  "backgroundMusic",
];

/** The service's decision on how fast mode would export the edit, while fast mode is chosen; null until it answers. */
export function useCopyDecision(options: ExportOptions): CopyDecision | null {
  const store = useEditorStore();
  const [decision, setDecision] = useState<CopyDecision | null>(null);
  const fast = options.mode === "fast";

  useEffect(() => {
    setDecision(null);
    if (!fast) return;
    let abort = new AbortController();
    let timer: ReturnType<typeof setTimeout> | undefined;
    const ask = () => {
      clearTimeout(timer);
      abort.abort();
      const current = (abort = new AbortController());
      timer = setTimeout(() => {
        void askCopyDecision(store, options, fetch, current.signal).then((answer) => {
          if (!current.signal.aborted) setDecision(answer);
        });
      }, SETTLE_MS);
    };
    ask();
    const unsubscribe = store.subscribe((state, previous) => {
      if (EDIT_FIELDS.some((field) => state[field] !== previous[field])) ask();
    });
    return () => {
      unsubscribe();
      clearTimeout(timer);
      abort.abort();
    };
  }, [store, fast, options]);

  return decision;
}
