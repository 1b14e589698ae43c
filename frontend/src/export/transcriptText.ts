import type { Word } from "../core/transcript";
import { EXPORT_DIALOG, siblingPath, type ExportDialog } from "./exportRequest";

export type TranscriptFormat = "txt" | "srt";

const WORDS_PER_CUE = 8;

/** The words no cut holds whole, in index order. */
export function keptWords(words: readonly Word[], deletedIndices: readonly number[]): Word[] {
  const deleted = new Set(deletedIndices);
  return words.filter((_, index) => !deleted.has(index));
}

export function plainText(kept: readonly Word[]): string {
  return kept.map((w) => w.word).join(" ");
}

const pad = (value: number, digits: number) => String(value).padStart(digits, "0");

/** HH:MM:SS,mmm, every part rounded down. */
export function srtTime(t: number): string {
  const hours = Math.floor(t / 3600);
  const minutes = Math.floor((t % 3600) / 60);
  const seconds = Math.floor(t % 60);
  // A small tolerance keeps 5.5 from reading as 5.499999… milliseconds.
  const millis = Math.min(999, Math.floor((t % 1) * 1000 + 1e-6));
  return `${pad(hours, 2)}:${pad(minutes, 2)}:${pad(seconds, 2)},${pad(millis, 3)}`;
}

/** Cues of eight kept words each, timed where they play in the export; no cues gives an empty text. */
export function srtText(kept: readonly Word[], toOutput: (source: number) => number): string {
  const lines: string[] = [];
  for (let first = 0; first < kept.length; first += WORDS_PER_CUE) {
    const cue = kept.slice(first, first + WORDS_PER_CUE);
    lines.push(
      String(first / WORDS_PER_CUE + 1),
      `${srtTime(toOutput(cue[0].start))} --> ${srtTime(toOutput(cue[cue.length - 1].end))}`,
      plainText(cue),
      "",
    );
  }
  return lines.join("\n");
}

export function transcriptText(format: TranscriptFormat, kept: readonly Word[], toOutput: (source: number) => number): string {
  return format === "srt" ? srtText(kept, toOutput) : plainText(kept);
}

/** What the save dialog proposes for a transcript export. */
export function transcriptSaveDialog(mediaPath: string, format: TranscriptFormat): ExportDialog {
  return {
    defaultPath: siblingPath(mediaPath, "_transcript", format),
    filters: [format === "srt" ? { name: "SRT Subtitles", extensions: ["srt"] } : { name: "Text File", extensions: ["txt"] }],
    kind: EXPORT_DIALOG,
  };
}
