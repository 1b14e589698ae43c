import type { DialogFilter } from "./hostTransport";
import { AUDIO_EXTENSIONS, VIDEO_EXTENSIONS, VIDEO_FORMATS } from "./mediaKinds";

const ALL_FILES: DialogFilter = { name: "All Files", extensions: ["*"] };

export const MEDIA_FILTERS: DialogFilter[] = [
  { name: "Audio and Video Files", extensions: [...VIDEO_EXTENSIONS, ...AUDIO_EXTENSIONS] },
  ALL_FILES,
];

export const AUDIO_FILTERS: DialogFilter[] = [{ name: "Audio Files", extensions: [...AUDIO_EXTENSIONS] }, ALL_FILES];

export const VIDEO_FILTERS: DialogFilter[] = [{ name: "Video Files", extensions: [...VIDEO_EXTENSIONS] }, ALL_FILES];

export const SAVE_FILTERS: DialogFilter[] = [
  { name: "Video Files", extensions: [...VIDEO_FORMATS] },
  { name: "Project Files", extensions: ["ruro"] },
];

export const PROJECT_FILTERS: DialogFilter[] = [{ name: "Quillcut Project", extensions: ["ruro"] }];
