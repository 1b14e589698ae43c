import { softAssert } from "./softAssert";
import type { StoreContext } from "./storeContext";
import { assignSpeaker, laySpeakers, renameSpeaker, speakerName, wordsOfSpeaker } from "./speakers";
import { indexSegments, joinWords, segmentsBySpeaker, type TranscriptionResult, type Word } from "./transcript";

/** Taking in a transcription, splicing in re-transcribed words, editing a word's text and its speakers, joining words, accepting one in review. */
export function transcriptOperations(ctx: StoreContext) {
  /** Puts a changed copy of one word in the word list and in its segment. */
  const replaceWord = (index: number, change: (word: Word) => Word): void => {
    const { words, segments } = ctx.get();
    if (!Number.isInteger(index) || index < 0 || index >= words.length) return;
    const word = change(words[index]!);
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
  };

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
     * New words without a speaker take the speaker of the words they replace, when one speaker said them all.
     */
    replaceWordRange(startIndex: number, endIndex: number, newWords: Word[]): void {
      const { words } = ctx.get();
      softAssert(startIndex >= 0 && startIndex < words.length, "replaceWordRange: startIndex out of bounds");
      softAssert(endIndex >= 0 && endIndex < words.length, "replaceWordRange: endIndex out of bounds");
      softAssert(startIndex <= endIndex, "replaceWordRange: startIndex > endIndex");
      if (startIndex < 0 || endIndex >= words.length || startIndex > endIndex) return;
      // Words heard again in one speaker's stretch are that speaker's, unless they come named.
      const [speaker, ...others] = new Set(words.slice(startIndex, endIndex + 1).map((word) => word.speaker ?? null));
      const oneSpeaker = speaker != null && others.length === 0;
      const heard = oneSpeaker ? newWords.map((word) => (word.speaker != null ? word : { ...word, speaker })) : newWords;
      const next = [...words.slice(0, startIndex), ...heard, ...words.slice(endIndex + 1)];
      ctx.update({ words: next, segments: segmentsBySpeaker(next), selectedWordIndices: [] });
    },

    /**
     * Replaces words first.. one by one with the words of `replacements` (a word corrected into
     * two becomes two), each taking the speaker and the review of the word it replaces, inside their segments: the
     * transcription's segment boundaries stay, unlike after a re-transcription.
     */
    replaceWordsInPlace(first: number, replacements: readonly (readonly Word[])[]): void {
      const { words, segments, selectedWordIndices } = ctx.get();
      const last = first + replacements.length - 1;
      if (!Number.isInteger(first) || first < 0 || last >= words.length || replacements.some((group) => group.length === 0)) return;
      const replaced = (index: number): Word[] => {
        const old = words[index]!;
        if (index < first || index > last) return [old];
        return replacements[index - first]!.map((word) => ({
          ...word,
          ...(old.speaker != null && { speaker: old.speaker }),
          ...(old.reviewed && { reviewed: true }),
        }));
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

    /**
     * Joins words first..last (first < last) of one segment into one word: their texts without the
     * spaces between them, from the first one's start to the last one's end, as sure as the least sure
     * of them. Words of two segments (two speakers) are not joined.
     */
    joinWordRange(first: number, last: number): void {
      const { words, segments } = ctx.get();
      if (!Number.isInteger(first) || !Number.isInteger(last) || first < 0 || last >= words.length || first >= last) return;
      let from = 0;
      const owner = segments.findIndex((segment) => {
        from += segment.words.length;
        return first < from;
      });
      const segment = segments[owner];
      const start = from - (segment?.words.length ?? 0);
      if (!segment || last >= from) return;
      const parts = words.slice(first, last + 1);
      // Its edges are the outer words' edges: as sure as theirs.
      const { unaligned: _edges, ...head } = words[first]!;
      const joined: Word = {
        ...head,
        word: parts.map((word) => word.word.trim()).join(""),
        end: words[last]!.end,
        confidence: Math.min(...parts.map((word) => word.confidence)),
        ...(words[first]!.unaligned || words[last]!.unaligned ? { unaligned: true } : {}),
      };
      const segmentWords = [...segment.words.slice(0, first - start), joined, ...segment.words.slice(last - start + 1)];
      const nextSegments = segments.map((old, index) =>
        index === owner ? { ...old, words: segmentWords, text: joinWords(segmentWords) } : old,
      );
      ctx.update({
        words: [...words.slice(0, first), joined, ...words.slice(last + 1)],
        segments: indexSegments(nextSegments),
        selectedWordIndices: [first],
      });
    },

    /** Changes one word's text in the word list and in its segment; times stay. The user has read it: it is reviewed. */
    updateWordText(index: number, text: string): void {
      if (text) replaceWord(index, (word) => ({ ...word, word: text, reviewed: true }));
    },

    /** The user judged the word right as it stands: it leaves the review. */
    acceptWord(index: number): void {
      replaceWord(index, (word) => ({ ...word, reviewed: true }));
    },

    /**
     * Gives every word of speaker `from` the typed name, and the track of that voice in a mix, one
     * undo step; a name another speaker has merges the two. Answers whether anything changed: an
     * empty name changes nothing.
     */
    renameSpeaker(from: string, typed: string): boolean {
      const to = speakerName(typed);
      const { words, segments, tracks } = ctx.get();
      const hasTrack = tracks?.some((track) => track.speaker === from) ?? false;
      if (to === null || to === from || !(hasTrack || words.some((word) => word.speaker === from))) return false;
      ctx.update({
        ...renameSpeaker({ words, segments }, from, to),
        ...(hasTrack && { tracks: tracks!.map((track) => (track.speaker === from ? { ...track, speaker: to } : track)) }),
      });
      return true;
    },

    /** Gives the named words (a word, a selected stretch) to a speaker, new or known, in one undo step. */
    assignSpeaker(indices: readonly number[], typed: string): void {
      const speaker = speakerName(typed);
      const { words, segments } = ctx.get();
      const valid = indices.filter((index) => Number.isInteger(index) && index >= 0 && index < words.length);
      if (speaker === null || valid.length === 0) return;
      const next = assignSpeaker({ words, segments }, valid, speaker);
      if (next.words.some((word, i) => word !== words[i])) ctx.update(next);
    },

    /**
     * Takes a speaker labelling's answer onto the words it was asked for, one undo step; false when
     * the words changed in count or times meanwhile, so that the answer no longer fits them.
     */
    laySpeakers(labelled: readonly Word[]): boolean {
      const { words, segments } = ctx.get();
      const next = laySpeakers({ words, segments }, labelled);
      if (next === null) return false;
      if (next.words.some((word, i) => word !== words[i])) ctx.update(next);
      return true;
    },

    /** Selects every word of one speaker, for a zone or a cut over all of them. */
    selectSpeakerWords(speaker: string): void {
      ctx.update({ selectedWordIndices: wordsOfSpeaker(ctx.get().words, speaker) });
    },
  };
}
