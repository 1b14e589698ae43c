import { useState } from "react";
import { NUMBER_STYLE_KEY, readNumberStyle, type NumberStyle } from "../core/numberStyle";

const NUMBER_TITLE = "How numbers are written in new transcripts: as figures (10) or as words (ten)";

/** The number style of transcripts; it applies to transcriptions made from now on. */
export function SettingsNumbers({ storage }: { storage: Pick<Storage, "getItem" | "setItem"> }) {
  const [style, setStyle] = useState(() => readNumberStyle(storage));
  const change = (next: NumberStyle) => {
    storage.setItem(NUMBER_STYLE_KEY, next);
    setStyle(next);
  };
  return (
    <section className="settings-section">
      <span className="settings-label">Numbers in transcripts</span>
      <select aria-label="Number style" value={style} title={NUMBER_TITLE} onChange={(e) => change(e.target.value as NumberStyle)}>
        <option value="digits">Figures (10, 25, 105)</option>
        <option value="words">Words (ten, twenty-five)</option>
      </select>
    </section>
  );
}
