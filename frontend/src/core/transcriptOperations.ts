import { softAssert } from "./softAssert";
import type { StoreContext } from "./storeContext";
import { indexSegments, joinWords, segmentsBySpeaker, type TranscriptionResult, type Word } from "./transcript";

/** Taking in a transcription, splicing in re-transcribed words, editing a word's text. */
export function transcriptOperations(ctx: StoreContext) {
  return {
    /** Zones and marks stay: they are time ranges and apply to the new words by time. */
    setTranscription(result: TranscriptionResult): void {
      if (!result?.words?.length) {
        ctx.update({ words: [], segments: [], selectedWordIndices: [] });
        return;
      }
      ctx.update({
        words: result.words,
        segments: indexSegments(result.segments ?? []),
        language: result.language,
        selectedWordIndices: [],
      });
    },

    setTranscribing(active: boolean, progress?: number, status?: string): void {
      ctx.update({
        isTranscribing: active,
        transcriptionProgress: progress ?? (active ? 0 : 100),
        transcriptionStatus: status ?? (active ? "Transcribing..." : ""),
      });
    },

    /**
     * Replaces words startIndex..endIndex (inclusive) by newWords and rebuilds every
     * segment from the words by speaker, so the transcription's own boundaries are lost.
     */
    replaceWordRange(startIndex: number, endIndex: number, newWords: Word[]): void {
      const { words } = ctx.get();
      softAssert(startIndex >= 0 && startIndex < words.length, "replaceWordRange: startIndex out of bounds");
      softAssert(endIndex >= 0 && endIndex < words.length, "replaceWordRange: endIndex out of bounds");
      softAssert(startIndex <= endIndex, "replaceWordRange: startIndex > endIndex");
      if (startIndex < 0 || endIndex >= words.length || startIndex > endIndex) return;
      const next = [...words.slice(0, startIndex), ...newWords, ...words.slice(endIndex + 1)];
      ctx.update({ words: next, segments: segmentsBySpeaker(next), selectedWordIndices: [] });
    },

    /**
     * Replaces words first.. one by one with the words of `replacements` (a word corrected into
     * two becomes two), each taking the speaker of the word it replaces, inside their segments: the
     * transcription's segment boundaries stay, unlike after a re-transcription.
     */
    replaceWordsInPlace(first: number, replacements: readonly (readonly Word[])[]): void {
      const { words, segments, selectedWordIndices } = ctx.get();
      const last = first + replacements.length - 1;
      if (!Number.isInteger(first) || first < 0 || last >= words.length || replacements.some((group) => group.length === 0)) return;
      const replaced = (index: number): Word[] => {
        const old = words[index]!;
        if (index < first || index > last) return [old];
        return replacements[index - first]!.map((word) => (old.speaker != null ? { ...word, speaker: old.speaker } : word));
      };
      let before = 0;
      const nextSegments = segments.map((segment) => {
        const from = before;
        before += segment.words.length;
        if (before <= first || from > last) return segment;
        const segmentWords = segment.words.flatMap((_, local) => replaced(from + local));
        const [start, end] = [segmentWords[0]!.start, segmentWords[segmentWords.length - 1]!.end];
        return { ...segment, words: segmentWords, start, end, text: joinWords(segmentWords) };
      });
      const grown = replacements.reduce((sum, group) => sum + group.length - 1, 0);
      ctx.update({
        words: words.flatMap((_, index) => replaced(index)),
        segments: indexSegments(nextSegments),
        selectedWordIndices: grown === 0 ? selectedWordIndices : [],
      });
    },

    /** Changes one word's text in the word list and in its segment; times stay. */
    updateWordText(index: number, text: string): void {
      const { words, segments } = ctx.get();
      if (!Number.isInteger(index) || index < 0 || index >= words.length || !text) return;
      const word = { ...words[index], word: text };
      const nextWords = words.slice();
      nextWords[index] = word;
      // Found by counting words, not by the stored start index, as the segments are the truth.
      let before = 0;
      const nextSegments = segments.map((segment) => {
        const local = index - before;
        before += segment.words.length;
        if (local < 0 || local >= segment.words.length) return segment;
        const segmentWords = segment.words.slice();
        segmentWords[local] = word;
        return { ...segment, words: segmentWords, text: joinWords(segmentWords) };
      });
      ctx.update({ words: nextWords, segments: nextSegments });
    },
  };
}
