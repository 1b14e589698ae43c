/** One recognised word, times in seconds of the source media. */
export interface Word {
  word: string;
  start: number;
  end: number;
  /** The recogniser's probability for the word, 0 to 1; 0 or less means unknown. */
  confidence: number;
  speaker?: string | null;
  /** The aligner could not place the word (a number in figures, a symbol, a language it has no model for): its edges are the recogniser's, less certain. */
  unaligned?: boolean;
}

export interface Segment {
  id: number;
  start: number;
  end: number;
  text: string;
  words: Word[];
  speaker?: string | null;
}

/** The transcript as the host's transcription command answers it. */
export interface TranscriptionResult {
  words: Word[];
  segments: Segment[];
  language: string;
}
