import { useState } from "react";

interface Props {
  value: number;
  /** Turns the typed text into the value; it clamps and falls back as the field requires. */
  parse(text: string): number;
  onValue(value: number): void;
  min: number;
  max: number;
  step: number;
  title: string;
  label: string;
}

/**
 * A number entry that applies every keystroke at once but keeps the typed text while focused,
 * so a half-typed "-" or "1." is not replaced under the user's fingers.
 */
export function NumberField({ value, parse, onValue, min, max, step, title, label }: Props) {
  const [draft, setDraft] = useState<string | null>(null);
  return (
    <input
      className="toolbar-number"
      type="number"
      min={min}
      max={max}
      step={step}
      value={draft ?? String(value)}
      title={title}
      aria-label={label}
      onChange={(event) => {
        setDraft(event.target.value);
        onValue(parse(event.target.value));
      }}
      onBlur={() => setDraft(null)}
    />
  );
}
