import type { ReactNode } from "react";
import "./panels.css";

interface CheckProps {
  label: string;
  title: string;
  checked: boolean;
  onChange(checked: boolean): void;
  /** A line under the label. */
  note?: string;
  disabled?: boolean;
}

/** A check box with its label, tooltip and an optional note. */
export function Check({ label, title, checked, onChange, note, disabled }: CheckProps) {
  return (
    <label className="panel-check" title={title}>
      <input type="checkbox" checked={checked} disabled={disabled} onChange={(event) => onChange(event.target.checked)} />
      <span>
        {label}
        {note && <span className="panel-note">{note}</span>}
      </span>
    </label>
  );
}

interface ChoiceProps<T extends string | number> {
  label: string;
  title: string;
  value: T;
  options: readonly (readonly [T, string])[];
  onChange(value: T): void;
}

/** A labelled choice list; values keep their type (numbers stay numbers). */
export function Choice<T extends string | number>({ label, title, value, options, onChange }: ChoiceProps<T>) {
  return (
    <label className="panel-field" title={title}>
      <span>{label}</span>
      <select
        value={String(value)}
        aria-label={label}
        onChange={(event) => {
          const chosen = options.find(([option]) => String(option) === event.target.value);
          if (chosen) onChange(chosen[0]);
        }}
      >
        {options.map(([option, text]) => (
          <option key={String(option)} value={String(option)}>
            {text}
          </option>
        ))}
      </select>
    </label>
  );
}

interface SliderProps {
  label: string;
  title: string;
  value: number;
  min: number;
  max: number;
  step: number;
  /** The value as shown beside the slider. */
  readout: string;
  onChange(value: number): void;
}

export function Slider({ label, title, value, min, max, step, readout, onChange }: SliderProps) {
  return (
    <label className="panel-slider" title={title}>
      <span>{label}</span>
      <input
        type="range"
        min={min}
        max={max}
        step={step}
        value={value}
        aria-label={label}
        onChange={(event) => onChange(Number(event.target.value))}
      />
      <span className="panel-readout">{readout}</span>
    </label>
  );
}

/** A panel's title with its icon and the line under it. */
export function PanelTitle({ icon, title, children }: { icon?: ReactNode; title: string; children?: ReactNode }) {
  return (
    <div className="panel-title">
      <h3>
        {icon && (
          <span className="panel-title-icon" aria-hidden="true">
            {icon}
          </span>
        )}
        {title}
      </h3>
      {children && <p className="muted">{children}</p>}
    </div>
  );
}

/** The number typed into a field, or `fallback` when the text is empty, not a number, or a refused value. */
export function numberOr(text: string, fallback: number, refused: readonly number[] = []): number {
  const value = text.trim() === "" ? NaN : Number(text);
  return Number.isFinite(value) && !refused.includes(value) ? value : fallback;
}
