import { useSyncExternalStore } from "react";
import { donePercent, type StoppedRun, type TranscriptionRunner } from "../core/transcriptionRun";

const BAR_HEIGHTS = [35, 60, 45, 80, 55, 70, 40, 65, 50, 75, 40, 58];
/** The last words recognised, shown as they come. */
const SHOWN_WORDS = 40;

function RecognisedWords({ words }: { words: readonly { word: string }[] }) {
  if (words.length === 0) return null;
  return <p className="transcribing-words">{words.slice(-SHOWN_WORDS).map((w) => w.word).join(" ")}</p>;
}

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
      <button type="button" className="transcribing-cancel" title="Stop transcribing; what is finished is kept, to resume later" onClick={() => void runner.cancel()}>
        Cancel
      </button>
      <RecognisedWords words={words} />
    </div>
  );
}

/** What the pane shows of a run that stopped before it ended: how far it got, Resume and Discard. */
export function StoppedTranscription({ stopped, runner }: { stopped: StoppedRun; runner: TranscriptionRunner }) {
  const percent = donePercent(stopped.progress);
  const cancelled = stopped.kind === "cancelled";
  return (
    <div className="transcribing" role="status">
      <div className="transcribing-title">{cancelled ? "Transcription cancelled" : "Transcription interrupted"}</div>
      <div className="muted transcribing-status">
        {cancelled
          ? `Stopped at ${percent} %. Resume continues from the last finished piece.`
          : `An earlier transcription of this file with ${stopped.model} stopped at ${percent} %.`}
      </div>
      <div className="empty-media-buttons">
        <button type="button" className="button-primary" onClick={() => void runner.resume()}>
          {cancelled ? "Resume" : `Resume transcription (${percent} % done)`}
        </button>
        <button type="button" className="button-secondary" title="Drop the finished part; the next transcription starts from the beginning" onClick={() => void runner.discard()}>
          Discard
        </button>
      </div>
      {cancelled && <RecognisedWords words={stopped.words} />}
    </div>
  );
}

/** The pane of open media without a transcript: a way to start one. */
export function NoTranscript({ transcribe }: { transcribe: (() => void) | null }) {
  return (
    <div className="transcribing">
      <p className="muted">No transcript yet</p>
      {transcribe && (
        <button type="button" className="button-primary" onClick={transcribe}>
          Transcribe
        </button>
      )}
    </div>
  );
}
