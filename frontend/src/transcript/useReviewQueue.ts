import { useMemo, useSyncExternalStore } from "react";
import { useEditor } from "../core/editorContext";
import { readConfidenceThreshold } from "./wordStates";
import { reviewedWords, reviewQueue, type ReviewItem } from "./reviewQueue";

/** The words of the open transcript that are likely wrong, kept current as the document changes. */
export function useReviewQueue(): ReviewItem[] {
  const words = useEditor((s) => s.words);
  const levels = useEditor((s) => s.waveform);
  const cutRanges = useEditor((s) => s.cutRanges);
  const reviewed = useSyncExternalStore(reviewedWords.subscribe, reviewedWords.snapshot);
  return useMemo(
    () => reviewQueue(words, { threshold: readConfidenceThreshold(localStorage), levels, reviewed, cutRanges }),
    [words, levels, reviewed, cutRanges],
  );
}
