import { Users } from "lucide-react";
import { useState } from "react";
import { lastPathComponent } from "../core/additionalClips";
import type { RecordedTrack } from "../core/documentModel";
import { useEditor, useEditorStore } from "../core/editorContext";
import { ADVICE } from "../ui/advice";
import { Check, PanelTitle } from "../ui/controls";
import { mixTracks, placementText } from "./trackMix";

/** One track's row: whose voice, where it was placed, and its level or silence in the mix. */
interface RowProps {
  track: RecordedTrack;
  first: boolean;
  busy: boolean;
  rename(name: string): void;
  /** A change to what is heard: the mix is made again. */
  change(next: Partial<RecordedTrack>): void;
}

function TrackRow({ track, first, busy, rename: renamed, change }: RowProps) {
  const [gain, setGain] = useState<number | null>(null);
  const [name, setName] = useState<string | null>(null);
  const shown = gain ?? track.gainDb;
  const rename = () => {
    const typed = name?.trim();
    if (typed && typed !== track.speaker) renamed(typed);
    setName(null);
  };
  // The mix is made again once the slider is let go, not at every step of a drag.
  const commit = () => {
    if (gain !== null && gain !== track.gainDb) change({ gainDb: gain });
    setGain(null);
  };
  return (
    <li className="panel-field track-row">
      <input
        className="panel-input"
        aria-label={`Speaker of ${lastPathComponent(track.path)}`}
        title="Whose voice this track holds: the speaker of its words"
        value={name ?? track.speaker}
        onChange={(event) => setName(event.target.value)}
        onBlur={rename}
        onKeyDown={(event) => {
          if (event.key === "Enter") rename();
        }}
      />
      <span className="panel-note">
        {lastPathComponent(track.path)}
        {track.channel !== null && `, channel ${track.channel + 1}`} — {placementText(track, first)}
      </span>
      <label className="panel-slider" title="This voice's level in the mix, after every track was brought to one loudness">
        <span>Gain:</span>
        <input
          type="range"
          min={-24}
          max={12}
          step={1}
          value={shown}
          disabled={busy}
          aria-label={`Gain of ${track.speaker}`}
          onChange={(event) => setGain(Number(event.target.value))}
          onPointerUp={commit}
          onKeyUp={commit}
          onBlur={commit}
        />
        <span className="panel-readout">{`${shown > 0 ? "+" : ""}${shown} dB`}</span>
      </label>
      <Check label="Mute" title="Leave this voice out of what is heard and exported" checked={track.muted} disabled={busy} onChange={(muted) => change({ muted })} />
    </li>
  );
}

/** The tracks a recording's mix was made of, each voice with its own level, mute and name. */
export function TracksPanel() {
  const store = useEditorStore();
  const tracks = useEditor((s) => s.tracks);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  const change = async (index: number, next: Partial<RecordedTrack>) => {
    const { tracks: now, backendUrl } = store.getState();
    if (!now) return;
    const changed = now.map((track, position) => (position === index ? { ...track, ...next } : track));
    setBusy(true);
    setFailure(null);
    const mixed = await mixTracks(backendUrl, changed, true);
    setBusy(false);
    if (mixed.ok) store.setTracks(mixed.value.tracks, mixed.value.mixPath);
    else setFailure(mixed.error);
  };

  return (
    <div className="panel-stack">
      <PanelTitle icon={<Users size={16} />} title="Tracks">
        The voices of one recording, each on its own track, edited as one: a cut cuts them all.
      </PanelTitle>
      {!tracks ? (
        <p className="panel-note">This media is one file. To edit a recording made of several tracks, choose File › Open Tracks… and pick them together.</p>
      ) : (
        <ul className="panel-list">
          {tracks.map((track, index) => (
            <TrackRow
              key={track.path + (track.channel ?? "")}
              track={track}
              first={index === 0}
              busy={busy}
              // A voice's name is its words' speaker too, renamed with them.
              rename={(name) => store.renameSpeaker(track.speaker, name)}
              change={(next) => void change(index, next)}
            />
          ))}
        </ul>
      )}
      {busy && (
        <p className="panel-note" role="status">
          <span className="spinner" /> Mixing the tracks...
        </p>
      )}
      {failure && (
        <p className="panel-error" role="alert">
          {ADVICE.tracksNotRemixed.sentence}
          <span className="panel-note">{failure}</span>
        </p>
      )}
    </div>
  );
}
