import { useRef } from "react";
import type { RecentProject } from "../platform/hostBridge";
import { useOutsideClick } from "../ui/useOutsideClick";
import { NO_WORDS } from "../ui/unavailableReasons";
import { RecentProjectsMenu } from "./RecentProjectsMenu";

export type FileAction = "newProject" | "openFile" | "openTracks" | "loadProject" | "save" | "saveAs" | "quit";

interface Props {
  hasWords: boolean;
  /** The menu closes before the entry runs. */
  onChoose(action: FileAction): void;
  onClose(): void;
  loadRecent(): Promise<RecentProject[]>;
  onOpenRecent(path: string): void;
}

const ENTRIES: ({ action: FileAction; label: string; tooltip: string; needsWords: boolean } | "separator" | "recent")[] = [
  { action: "newProject", label: "New Project", tooltip: "Start a new empty project", needsWords: false },
  { action: "openFile", label: "Open File", tooltip: "Open a video or audio file for transcription", needsWords: false },
  {
    action: "openTracks",
    label: "Open Tracks…",
    tooltip: "Open the tracks of one recording, a voice on each, to edit them as one",
    needsWords: false,
  },
  { action: "loadProject", label: "Load Project", tooltip: "Open a saved .ruro project file", needsWords: false },
  "recent",
  "separator",
  { action: "save", label: "Save", tooltip: "Save current project", needsWords: true },
  { action: "saveAs", label: "Save As", tooltip: "Save a copy of the current project", needsWords: true },
  "separator",
  { action: "quit", label: "Quit", tooltip: "Close Quillcut, asking first about unsaved changes", needsWords: false },
];

/** The drop-down under "File"; a click anywhere outside closes it. */
export function FileMenu({ hasWords, onChoose, onClose, loadRecent, onOpenRecent }: Props) {
  const menu = useRef<HTMLDivElement>(null);
  useOutsideClick(menu, onClose);

  return (
    <div className="file-menu" role="menu" ref={menu}>
      {ENTRIES.map((entry, index) => {
        if (entry === "separator") return <div key={index} className="menu-separator" role="separator" />;
        if (entry === "recent")
          return (
            <RecentProjectsMenu
              key="recent"
              load={loadRecent}
              onOpen={(path) => {
                onClose();
                onOpenRecent(path);
              }}
            />
          );
        const disabled = entry.needsWords && !hasWords;
        return (
          <span key={entry.action} className="menu-slot" title={disabled ? NO_WORDS : entry.tooltip}>
            <button
              type="button"
              role="menuitem"
              className="menu-item"
              disabled={disabled}
              onClick={() => {
                onClose();
                onChoose(entry.action);
              }}
            >
              {entry.label}
            </button>
          </span>
        );
      })}
    </div>
  );
}
