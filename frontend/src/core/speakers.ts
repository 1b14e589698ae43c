import { indexSegments, joinWords, segmentsBySpeaker, type IndexedSegment, type Segment, type Word } from "./transcript";

/** A transcript's words and segments, as a speaker edit changes them together. */
interface Labelled {
  words: readonly Word[];
  segments: readonly Segment[];
}

/** The same after a speaker edit, with the segments indexed as the store holds them. */
type Relabelled = { words: Word[]; segments: IndexedSegment[] };

const speakerOf = (word: Word): string | null => word.speaker ?? null;

/** The speakers of the words, each once, in the order they are first heard. */
export function speakersOf(words: readonly Word[]): string[] {
  return [...new Set(words.map(speakerOf).filter((speaker): speaker is string => speaker !== null))];
}

/** Whether each segment starts a speaker's turn, where the transcript shows the speaker's name. */
export function turnStarts(segments: readonly Segment[]): boolean[] {
  return segments.map((segment, i) => segment.speaker != null && (i === 0 || segments[i - 1]!.speaker !== segment.speaker));
}

/** "Speaker N" with the lowest N no speaker has. */
export function newSpeakerName(speakers: readonly string[]): string {
  let n = 1;
  while (speakers.includes(`Speaker ${n}`)) n++;
  return `Speaker ${n}`;
}

/** The global indices of one speaker's words, ascending. */
export function wordsOfSpeaker(words: readonly Word[], speaker: string): number[] {
  return words.flatMap((word, index) => (word.speaker === speaker ? [index] : []));
}

/** The word with this speaker, or with none when null; the same record when it already has it. */
function spokenBy(word: Word, speaker: string | null): Word {
  if (speakerOf(word) === speaker) return word;
  if (speaker !== null) return { ...word, speaker };
  const { speaker: _dropped, ...bare } = word;
  return bare;
}

function segmentOf(words: Word[], id: number): Segment {
  const segment: Segment = { id, start: words[0]!.start, end: words[words.length - 1]!.end, text: joinWords(words), words };
  if (words[0]!.speaker != null) segment.speaker = words[0]!.speaker;
  return segment;
}

/**
 * The transcript after its words were given new speakers: each segment keeps its boundaries, and
 * one whose words now have more than one speaker is split where the speaker changes, so every
 * segment has one speaker and the transcription's own breaks survive. All are numbered by position.
 */
function resegment(before: Labelled, words: readonly Word[]): IndexedSegment[] {
  if (before.segments.length === 0) return segmentsBySpeaker(words);
  const parts: Segment[] = [];
  let offset = 0;
  for (const segment of before.segments) {
    const own = words.slice(offset, offset + segment.words.length);
    offset += segment.words.length;
    if (own.length === 0) continue;
    const speaker = speakerOf(own[0]!);
    if (own.every((word) => speakerOf(word) === speaker)) {
      const { speaker: _old, ...rest } = segment;
      parts.push(speaker === null ? { ...rest, id: parts.length, words: own } : { ...rest, id: parts.length, words: own, speaker });
      continue;
    }
    let runStart = 0;
    for (let i = 1; i <= own.length; i++) {
      if (i < own.length && speakerOf(own[i]!) === speakerOf(own[i - 1]!)) continue;
      parts.push(segmentOf(own.slice(runStart, i), parts.length));
      runStart = i;
    }
  }
  return indexSegments(parts);
}

function relabel(transcript: Labelled, indices: Iterable<number>, label: (word: Word) => Word): Relabelled {
  const chosen = new Set(indices);
  const words = transcript.words.map((word, index) => (chosen.has(index) ? label(word) : word));
  return { words, segments: resegment(transcript, words) };
}

/**
 * The transcript with the named words given to `speaker`; other words keep theirs. The user said
 * who speaks them, so the labelling's doubt about them goes.
 */
export function assignSpeaker(transcript: Labelled, indices: Iterable<number>, speaker: string): Relabelled {
  return relabel(transcript, indices, (word) => {
    const { speakerConfidence: _settled, ...rest } = spokenBy(word, speaker);
    return word.speaker === speaker && word.speakerConfidence === undefined ? word : rest;
  });
}

/**
 * Every word of speaker `from` given to `to`. A name another speaker already has merges the two;
 * the merged speaker's name then shows only where the speaker changes.
 */
export function renameSpeaker(transcript: Labelled, from: string, to: string): Relabelled {
  return relabel(transcript, wordsOfSpeaker(transcript.words, from), (word) => spokenBy(word, to));
}

/** A name people can tell apart from the others: trimmed, on one line; null when nothing is left. */
export function speakerName(typed: string): string | null {
  const name = typed.replace(/\s+/g, " ").trim();
  return name === "" ? null : name;
}

/**
 * The speakers and speaker confidences of a labelling's answer laid onto the transcript word by
 * word. The labelling worked on the words as they were when it was asked; when their count or times
 * changed meanwhile its answer no longer fits and null is answered. Text corrected meanwhile stays.
 */
export function laySpeakers(transcript: Labelled, labelled: readonly Word[]): Relabelled | null {
  const { words } = transcript;
  if (labelled.length !== words.length || labelled.some((word, i) => word.start !== words[i]!.start || word.end !== words[i]!.end)) {
    return null;
  }
  const next = words.map((word, i) => {
    const given = labelled[i]!;
    const spoken = spokenBy(word, given.speaker ?? null);
    if (given.speakerConfidence === spoken.speakerConfidence) return spoken;
    const { speakerConfidence: _old, ...rest } = spoken;
    return given.speakerConfidence === undefined ? rest : { ...rest, speakerConfidence: given.speakerConfidence };
  });
  return { words: next, segments: resegment(transcript, next) };
}
