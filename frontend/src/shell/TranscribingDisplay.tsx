import { useSyncExternalStore } from "react";
import type { TranscriptionRunner } from "../core/transcriptionRun";

const BAR_HEIGHTS = [35, 60, 45, 80, 55, 70, 40, 65, 50, 75, 40, 58];
/** The last words recognised, shown as they come. */
const SHOWN_WORDS = 40;

/** What the transcript pane shows while a transcription runs: its honest status, how far it is, and Cancel. */
export function TranscribingDisplay({ status, progress, runner }: { status: string; progress: number; runner: TranscriptionRunner }) {
  const words = useSyncExternalStore(runner.subscribe, runner.words);
  return (
    <div className="transcribing" role="status">
      <div className="transcribing-bars" aria-hidden="true">
        {BAR_HEIGHTS.map((height, i) => (
          <span key={i} style={{ height: `${height}%` }} />
        ))}
      </div>
      <div className="transcribing-title">Processing audio</div>
      <div className="muted transcribing-status">{status || "Please wait..."}</div>
      <div className="transcribing-track" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={progress}>
        <span style={{ width: `${progress}%` }} />
      </div>
      <button type="button" className="transcribing-cancel" title="Stop transcribing and keep the document as it was" onClick={() => void runner.cancel()}>
        Cancel
      </button>
      {words.length > 0 && (
        <p className="transcribing-words">{words.slice(-SHOWN_WORDS).map((w) => w.word).join(" ")}</p>
      )}
    </div>
  );
}
