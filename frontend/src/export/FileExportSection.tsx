import { Download } from "lucide-react";
import { useState, type ReactNode } from "react";
import { Choice } from "../ui/controls";

interface Props<F extends string> {
  className: string;
  icon: ReactNode;
  title: string;
  note: string;
  formatLabel: string;
  formats: readonly (readonly [F, string])[];
  initial: F;
  buttonLabel: string;
  /** The button's tooltip, saying why when it is disabled. */
  buttonTitle: string;
  enabled: boolean;
  /** Writes the file in the chosen format; answers the error text, or null. */
  run(format: F, onStart: () => void): Promise<string | null>;
  /** Shows a failure in the export panel's error box. */
  onError(message: string): void;
  /** Options of the file besides its format, shown under the format. */
  children?: ReactNode;
}

/** A file the edit is written to without rendering it: a format to choose and a button. */
export function FileExportSection<F extends string>(props: Props<F>) {
  const [format, setFormat] = useState<F>(props.initial);
  const [running, setRunning] = useState(false);

  const start = async () => {
    const failure = await props.run(format, () => setRunning(true));
    setRunning(false);
    if (failure) props.onError(failure);
  };

  return (
    <section className={`panel-field ${props.className}`}>
      <h4>
        <span className="card-icon" aria-hidden="true">
          {props.icon}
        </span>
        {props.title}
      </h4>
      <p className="panel-note">{props.note}</p>
      <Choice<F> label={props.formatLabel} title={props.formatLabel} value={format} options={props.formats} onChange={setFormat} />
      {props.children}
      <button
        type="button"
        className="button-secondary"
        aria-label={props.buttonLabel}
        disabled={running || !props.enabled}
        title={props.buttonTitle}
        onClick={() => void start()}
      >
        {running ? <span className="spinner" /> : <Download size={14} aria-hidden="true" />}
        {props.buttonLabel}
      </button>
    </section>
  );
}
