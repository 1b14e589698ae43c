/**
 * Every failure sentence that tells the user what to do next, with the control it sends them to by
 * its name, or null when what it asks is done outside Quillcut. Each control must be there and usable
 * in the state the failure leaves behind.
 */
export interface Advice {
  sentence: string;
  control: string | null;
}

// The launcher starts a service that ended again by itself, and the strip along the bottom shows
// until it answers: waiting for it is all a user can do.
const SERVICE_COMES_BACK = "The processing service did not answer; Quillcut starts it again by itself.";

export const ADVICE = {
  transcriptionFailed: {
    sentence: "Quillcut could not transcribe this file. Check that it plays, then choose Transcribe to try again.",
    control: "Transcribe",
  },
  nothingToTranscribe: {
    sentence: "This file has no sound to transcribe. Choose File › Open File to open one with sound.",
    control: "Open File",
  },
  discardNotForgotten: {
    sentence: "The processing service did not forget the finished part of this transcription. Choose Discard again once the service answers.",
    control: "Discard",
  },
  reTranscribeFailed: {
    sentence: `Quillcut could not transcribe the selected words again. ${SERVICE_COMES_BACK} Choose Re-transcribe once it answers.`,
    control: "Re-transcribe",
  },
  pausesFailed: {
    sentence: `Quillcut could not look for pauses in this file. ${SERVICE_COMES_BACK} Choose Detect Pauses once it answers.`,
    control: "Detect Pauses",
  },
  clipNotExported: {
    sentence: `The clip could not be exported. ${SERVICE_COMES_BACK} Choose Export on the clip once it answers.`,
    control: "Export",
  },
  waveformUnreachable: {
    sentence: `The waveform could not be loaded. ${SERVICE_COMES_BACK} Choose Retry once it answers.`,
    control: "Retry",
  },
  waveformRefused: {
    sentence: "The processing service could not read the sound of this file. Check that the file plays, then choose Retry.",
    control: "Retry",
  },
  waveformUnreadable: { sentence: "The waveform the processing service sent could not be read. Choose Retry to load it again.", control: "Retry" },
  exportFailed: { sentence: "The export could not be written. Check the output folder and the options, then choose Export again.", control: "Export" },
  exportUnreachable: { sentence: `The export could not be written. ${SERVICE_COMES_BACK} Choose Export again once it answers.`, control: "Export" },
  aiRequestFailed: { sentence: "The AI request failed. Check the provider and its model in Settings, then choose Retry.", control: "Retry" },
  tracksNotMixed: {
    sentence: "The tracks could not be opened as one recording. Check that each plays, then choose File › Open Tracks… again.",
    control: "Open Tracks…",
  },
  tracksNotRemixed: {
    sentence: "The tracks could not be mixed again; the mix before the change stays. Choose Mute or the gain again to retry.",
    control: "Mute",
  },
  // The list stays on screen, so a clipboard that says no leaves a way to copy it all the same.
  chaptersNotCopied: { sentence: "The clipboard did not take the chapters. Select the list above and copy it by hand.", control: null },
  folderNotOpened: { sentence: "The folder could not be opened. Open it from your file manager instead.", control: null },
  fileNotPlayed: { sentence: "The file could not be played. Open it from your file manager instead.", control: null },
} as const satisfies Record<string, Advice>;
