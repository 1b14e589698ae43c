import { useMemo } from "react";
import { useEditor } from "../core/editorContext";
import { readConfidenceThreshold } from "./wordStates";
import { doubtfulWords, openDoubts, type ReviewItem } from "./reviewQueue";

/**
 * The words of the open transcript that are likely wrong, kept current as the document changes.
 * Judging every word takes far longer than a frame on a long show, so it is done again only when
 * the words, the sound or the threshold change; a cut only filters what was judged.
 */
export function useReviewQueue(): ReviewItem[] {
  const words = useEditor((s) => s.words);
  const levels = useEditor((s) => s.waveform);
  const cutRanges = useEditor((s) => s.cutRanges);
  const threshold = readConfidenceThreshold(localStorage);
  const doubtful = useMemo(() => doubtfulWords(words, { threshold, levels }), [words, levels, threshold]);
  return useMemo(() => openDoubts(doubtful, { cutRanges }), [doubtful, cutRanges]);
}
