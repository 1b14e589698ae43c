import { useState } from "react";
import { lastPathComponent } from "../core/additionalClips";
import type { HostBridge } from "../platform/hostBridge";
import { FailureNote } from "../ui/FailureNote";
import { failureNotice, type Notice } from "../ui/messages";
import type { ExportedFile } from "./exportRun";
import { exportedFileSummary } from "./exportSummary";
import "./export.css";
import { ADVICE } from "../ui/advice";

interface Props {
  file: ExportedFile;
  host: Pick<HostBridge, "showInFolder" | "openWithDefaultApp">;
}

type Opener = (path: string) => Promise<void>;

// The ways to the exported file, and what is said when the desktop cannot take it.
const REACHES: { label: string; title: string; open(host: Props["host"]): Opener; failed: string }[] = [
  {
    label: "Show in Folder",
    title: "Show the exported file in the file manager",
    open: (host) => (path) => host.showInFolder(path),
    failed: ADVICE.folderNotOpened.sentence,
  },
  {
    label: "Play",
    title: "Play the exported file in the desktop's default player",
    open: (host) => (path) => host.openWithDefaultApp(path),
    failed: ADVICE.fileNotPlayed.sentence,
  },
];

/** The message an export ends with: where the file went, how long and big it is, and ways to reach it. */
export function ExportFinished({ file, host }: Props) {
  const [failure, setFailure] = useState<Notice | null>(null);
  const reach = (open: Opener, sentence: string) => {
    setFailure(null);
    open(file.path).catch((error: unknown) => setFailure(failureNotice("", sentence, error)));
  };
  return (
    <div className="export-finished" role="status">
      <strong>Export finished</strong>
      <p className="export-finished-path" title={file.path}>
        {file.path}
      </p>
      {file.voices.length > 1 && <p className="muted">A file per voice: {file.voices.map(lastPathComponent).join(", ")}</p>}
      <p className="muted">{exportedFileSummary(file)}</p>
      <div className="panel-row">
        {REACHES.map(({ label, title, open, failed }) => (
          <button key={label} type="button" className="button-secondary" title={title} onClick={() => reach(open(host), failed)}>
            {label}
          </button>
        ))}
      </div>
      {failure && <FailureNote notice={failure} />}
    </div>
  );
}
