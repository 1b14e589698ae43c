import { RotateCw } from "lucide-react";
import { newSpeakerName } from "../core/speakers";
import { newZoneValue, ZONE_KIND_TABLE, type ZoneKind, type ZoneModeValues } from "../core/zoneKinds";

interface Props {
  modeValues: ZoneModeValues;
  reTranscribing: boolean;
  onZone(kind: ZoneKind): void;
  onReTranscribe(): void;
  /** Joins the selected words into one; none when fewer than two words of one segment are selected. */
  onJoin?: () => void;
  /** The transcript's speakers, to give the selected words to one of them or to a new one. */
  speakers: readonly string[];
  onSpeaker(speaker: string): void;
}

/** Each kind's button over the selection: what it does, and its text with the number new zones get. */
const ZONE_BUTTONS: Record<ZoneKind, { title: string; text(value: number | undefined): string }> = {
  cut: { title: "Remove this word range from the output", text: () => "Cut" },
  mute: { title: "Silence audio for this word range", text: () => "Mute" },
  gain: {
    title: "Adjust volume for this word range — positive boosts, negative reduces",
    text: (db = 0) => `Gain (${db > 0 ? "+" : ""}${db.toFixed(1)} dB)`,
  },
  speed: {
    title: "Change playback speed for this word range — lower is slower, higher is faster",
    text: (speed = 1) => `Speed ${speed.toFixed(2)}x`,
  },
};

/** Turns the selected words into a zone, re-transcribes them, joins them into one word or gives them to a speaker. */
export function SelectionToolbar({ modeValues, reTranscribing, onZone, onReTranscribe, onJoin, speakers, onSpeaker }: Props) {
  const fresh = newSpeakerName(speakers);
  return (
    <div className="selection-toolbar">
      {ZONE_KIND_TABLE.map(({ kind }) => (
        <button key={kind} type="button" className={`tint-${kind}`} title={ZONE_BUTTONS[kind].title} onClick={() => onZone(kind)}>
          {ZONE_BUTTONS[kind].text(newZoneValue(kind, modeValues))}
        </button>
      ))}
      <button
        type="button"
        className="tint-retranscribe"
        title={reTranscribing ? "Re-transcribing..." : "Re-run Whisper transcription on this segment"}
        disabled={reTranscribing}
        onClick={onReTranscribe}
      >
        <span className={reTranscribing ? "spin" : undefined} aria-hidden="true">
          <RotateCw size={14} />
        </span>{" "}
        {reTranscribing ? "Re-transcribing..." : "Re-transcribe"}
      </button>
      {onJoin && (
        <button type="button" title="Join the selected words into one word, aligned to its sound again" onClick={onJoin}>
          Join
        </button>
      )}
      <select
        className="selection-speaker"
        aria-label="Speaker of the selected words"
        title="Say who speaks the selected words"
        value=""
        onChange={(event) => event.target.value && onSpeaker(event.target.value)}
      >
        <option value="" disabled>
          Speaker…
        </option>
        {speakers.map((speaker) => (
          <option key={speaker} value={speaker}>
            {speaker}
          </option>
        ))}
        <option value={fresh}>New speaker ({fresh})</option>
      </select>
    </div>
  );
}
