import { RotateCw } from "lucide-react";
import type { ReactNode } from "react";
import { NumberField } from "../ui/NumberField";

/** A card on the surface colour with an icon and a title. */
export function Card({ icon, title, className = "settings-card", children }: { icon: ReactNode; title: string; className?: string; children: ReactNode }) {
  return (
    <section className={className}>
      <h3>
        <span className="card-icon" aria-hidden="true">
          {icon}
        </span>
        {title}
      </h3>
      {children}
    </section>
  );
}

/** A small "Refresh" link whose icon turns, and which waits, while its list loads. */
export function RefreshLink({ title, loading, onClick }: { title: string; loading: boolean; onClick(): void }) {
  return (
    <button type="button" className="link-button settings-refresh" title={title} disabled={loading} onClick={onClick}>
      <RotateCw size={12} className={loading ? "spin" : undefined} aria-hidden="true" /> Refresh
    </button>
  );
}

interface SliderFieldProps {
  value: number;
  min: number;
  max: number;
  step: number;
  title: string;
  label: string;
  parse(text: string): number;
  onValue(value: number): void;
  unit?: string;
}

/** A slider and a number field on one line, both changing the same setting. */
export function SliderField({ value, min, max, step, title, label, parse, onValue, unit }: SliderFieldProps) {
  return (
    <div className="settings-row">
      <input
        type="range"
        min={min}
        max={max}
        step={step}
        value={value}
        title={title}
        aria-label={label}
        onChange={(e) => onValue(parse(e.target.value))}
      />
      <NumberField value={value} parse={parse} onValue={onValue} min={min} max={max} step={step} title={title} label={`${label} value`} />
      {unit && <span>{unit}</span>}
    </div>
  );
}
