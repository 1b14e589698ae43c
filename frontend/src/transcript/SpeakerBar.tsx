import { X } from "lucide-react";
import { useState } from "react";

interface Props {
  speaker: string;
  /** Every speaker of the transcript, in the order they are first heard. */
  speakers: readonly string[];
  /** Renames the speaker; false when the name was refused (empty). */
  onRename(name: string): boolean;
  onMerge(into: string): void;
  onSelectWords(): void;
  onClose(): void;
}

/** What can be done with one speaker, chosen by their name in the transcript: rename, merge, select their words. */
export function SpeakerBar({ speaker, speakers, onRename, onMerge, onSelectWords, onClose }: Props) {
  const [name, setName] = useState(speaker);
  const others = speakers.filter((other) => other !== speaker);
  const rename = () => {
    if (name.trim() !== speaker && !onRename(name)) setName(speaker);
  };
  return (
    <div className="speaker-bar" role="group" aria-label={`Speaker ${speaker}`}>
      <input
        className="search-field"
        aria-label="Speaker name"
        title="Type the speaker's name, then press Enter"
        value={name}
        autoFocus
        onFocus={(event) => event.target.select()}
        onChange={(event) => setName(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") rename();
          if (event.key === "Escape") onClose();
        }}
      />
      <button type="button" className="toolbar-button" title="Give every word of this speaker the typed name" onClick={rename}>
        Rename
      </button>
      {others.length > 0 && (
        <select
          aria-label="Merge into"
          title="Give every word of this speaker to another speaker"
          value=""
          onChange={(event) => event.target.value && onMerge(event.target.value)}
        >
          <option value="" disabled>
            Merge into…
          </option>
          {others.map((other) => (
            <option key={other} value={other}>
              {other}
            </option>
          ))}
        </select>
      )}
      <button type="button" className="toolbar-button" title="Select every word this speaker says, to cut, mute or change their volume" onClick={onSelectWords}>
        Select words
      </button>
      <button type="button" className="icon-button" title="Close (Esc)" aria-label="Close speaker" onClick={onClose}>
        <X size={14} aria-hidden="true" />
      </button>
    </div>
  );
}
