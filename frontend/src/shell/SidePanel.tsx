import { X } from "lucide-react";
import type { ReactNode } from "react";

interface Props {
  title: string;
  width: number;
  onClose(): void;
  children?: ReactNode;
}

/** The right-hand panel frame; its content scrolls. */
export function SidePanel({ title, width, onClose, children }: Props) {
  return (
    <aside className="side-panel" style={{ width }} aria-label={title}>
      <header className="side-panel-header">
        <h2>{title}</h2>
        <button type="button" className="icon-button" title="Close panel" aria-label="Close panel" onClick={onClose}>
          <X size={14} aria-hidden="true" />
        </button>
      </header>
      <div className="side-panel-body">{children}</div>
    </aside>
  );
}
