/** Why a control is disabled, shown as its tooltip. */
export const NO_MEDIA = "Load a video or audio file first";
export const NO_WORDS = "Transcribe a file first";
