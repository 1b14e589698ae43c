import type { ZoneKind } from "../core/documentModel";

interface Props {
  gainModeDb: number;
  speedModeValue: number;
  reTranscribing: boolean;
  onZone(kind: ZoneKind): void;
  onReTranscribe(): void;
}

export const gainLabel = (db: number) => `Gain (${db > 0 ? "+" : ""}${db.toFixed(1)} dB)`;
export const speedLabel = (speed: number) => `Speed ${speed.toFixed(2)}x`;

/** Turns the selected words into a zone, or re-transcribes them. */
export function SelectionToolbar({ gainModeDb, speedModeValue, reTranscribing, onZone, onReTranscribe }: Props) {
  return (
    <div className="selection-toolbar">
      <button type="button" className="tint-cut" title="Remove this word range from the output" onClick={() => onZone("cut")}>
        Cut
      </button>
      <button type="button" className="tint-mute" title="Silence audio for this word range" onClick={() => onZone("mute")}>
        Mute
      </button>
      <button
        type="button"
        className="tint-gain"
        title="Adjust volume for this word range — positive boosts, negative reduces"
        onClick={() => onZone("gain")}
      >
        {gainLabel(gainModeDb)}
      </button>
      <button
        type="button"
        className="tint-speed"
        title="Change playback speed for this word range — lower is slower, higher is faster"
        onClick={() => onZone("speed")}
      >
        {speedLabel(speedModeValue)}
      </button>
      <button
        type="button"
        className="tint-retranscribe"
        title={reTranscribing ? "Re-transcribing..." : "Re-run Whisper transcription on this segment"}
        disabled={reTranscribing}
        onClick={onReTranscribe}
      >
        <span className={reTranscribing ? "spin" : undefined} aria-hidden="true">
          ↻
        </span>{" "}
        {reTranscribing ? "Re-transcribing..." : "Re-transcribe"}
      </button>
    </div>
  );
}
