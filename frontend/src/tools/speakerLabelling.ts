import type { EditorStore } from "../core/editorStore";
import { speakersOf } from "../core/speakers";
import { unindexSegment, type TranscriptionResult, type Word } from "../core/transcript";
import { serviceClient } from "../platform/serviceClient";
import { serviceFailureReason } from "../platform/serviceErrors";

/** How many voices the labelling is told to find; "auto" lets it count them. */
export type SpeakerCount = "auto" | number;

/** What the speaker labelling is asked: the media to listen to, its transcript, and how many voices it holds. */
export interface SpeakerLabelRequest {
  speakers: SpeakerCount;
  filePath: string;
  transcriptionResult: TranscriptionResult;
}

/** Who hears the voices: the service's offline pass (or pyannote, when the user set it up). */
export interface SpeakerLabelling {
  labelSpeakers(request: SpeakerLabelRequest): Promise<unknown>;
}

/** The labelling the processing service does, on this machine. */
export function serviceSpeakerLabelling(backendUrl: string, fetchImpl: typeof fetch = fetch): SpeakerLabelling {
  return {
    async labelSpeakers({ speakers, filePath, transcriptionResult }) {
      const response = await serviceClient(backendUrl, fetchImpl).labelSpeakers({ file_path: filePath, transcript: transcriptionResult, speakers });
      if (!response.ok) throw new Error(await serviceFailureReason(response));
      return response.json();
    },
  };
}

export type LabelOutcome = { labelled: true; speakers: string[] } | { labelled: false; reason: string };

const CHANGED = "The transcript changed while the speakers were being labelled. Label them again.";
const REPLACED = "Another file was opened while the speakers were being labelled.";

/** The answer's words when it is a transcript whose words have times and, where given, a speaker's name. */
function labelledWords(answer: unknown): Word[] | null {
  const words = (answer as { words?: unknown } | null)?.words;
  if (!Array.isArray(words)) return null;
  const sound = words.every(
    (w) =>
      typeof w === "object" &&
      w !== null &&
      Number.isFinite(w.start) &&
      Number.isFinite(w.end) &&
      (w.speaker == null || typeof w.speaker === "string") &&
      (w.speakerConfidence === undefined || Number.isFinite(w.speakerConfidence)),
  );
  return sound ? (words as Word[]) : null;
}

/**
 * Asks the speaker labelling who speaks each word of the open transcript and lays its answer on the
 * words as one undo step. An answer that comes back after other media was opened, or after words
 * were added, removed or moved, is dropped: it no longer fits. Host failures pass through.
 */
export async function labelSpeakers(
  store: Pick<EditorStore, "getState" | "laySpeakers">,
  host: SpeakerLabelling,
  speakers: SpeakerCount,
): Promise<LabelOutcome> {
  const { videoPath, words, segments, language } = store.getState();
  if (!videoPath || words.length === 0) return { labelled: false, reason: "Transcribe a file first." };
  const answer = await host.labelSpeakers({
    speakers,
    filePath: videoPath,
    transcriptionResult: { words, segments: segments.map(unindexSegment), language },
  });
  const labelled = labelledWords(answer);
  if (labelled === null) throw new Error("The speaker labelling answered something other than a transcript");
  if (store.getState().videoPath !== videoPath) return { labelled: false, reason: REPLACED };
  if (!store.laySpeakers(labelled)) return { labelled: false, reason: CHANGED };
  return { labelled: true, speakers: speakersOf(store.getState().words) };
}
