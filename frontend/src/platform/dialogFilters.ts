import type { DialogFilter } from "./hostTransport";

export const MEDIA_FILTERS: DialogFilter[] = [
  { name: "Audio and Video Files", extensions: ["mp4", "avi", "mov", "mkv", "webm", "m4a", "wav", "mp3", "flac"] },
  { name: "All Files", extensions: ["*"] },
];

export const SAVE_FILTERS: DialogFilter[] = [
  { name: "Video Files", extensions: ["mp4", "mov", "webm"] },
  { name: "Project Files", extensions: ["ruro"] },
];

export const PROJECT_FILTERS: DialogFilter[] = [{ name: "Quillcut Project", extensions: ["ruro"] }];
