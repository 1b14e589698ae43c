import type { ReactNode } from "react";
import { useKeyScope } from "./keyScope";

export interface DialogButton {
  label: string;
  onClick(): void;
  primary?: boolean;
}

interface Props {
  title: string;
  children: ReactNode;
  /** Left to right; a click on the backdrop does what the first one does. */
  buttons: DialogButton[];
}

/** A centred card over a darkened backdrop. */
export function ModalDialog({ title, children, buttons }: Props) {
  // Keys stop here, so no shortcut edits the document behind the question; the dialog's own
  // buttons keep their keys, since nothing is suppressed.
  useKeyScope("dialog", () => "stop", { whileTyping: true });
  return (
    <div className="dialog-backdrop" onClick={() => buttons[0]?.onClick()}>
      <div className="dialog-card" role="dialog" aria-modal="true" aria-label={title} onClick={(e) => e.stopPropagation()}>
        <h2>{title}</h2>
        <div className="dialog-text">{children}</div>
        <div className="dialog-buttons">
          {buttons.map((button) => (
            <button
              key={button.label}
              type="button"
              className={button.primary ? "button-primary" : "button-secondary"}
              onClick={button.onClick}
            >
              {button.label}
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}
