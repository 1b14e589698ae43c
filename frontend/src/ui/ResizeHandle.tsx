import type { KeyboardEvent } from "react";
import { useWindowDrag } from "./windowDrag";

interface Props {
  /** "column" (the default) sits between panes side by side, "row" between panes stacked. */
  between?: "column" | "row";
  /** Called with the pointer's x (between columns) or y (between rows) while the handle is dragged. */
  onDrag(client: number): void;
  /** Arrow keys while focused; the key's name is passed on. */
  onKey(key: "ArrowLeft" | "ArrowRight" | "ArrowUp" | "ArrowDown"): void;
}

/** A 4-pixel grip between two panes; a drag follows the pointer anywhere in the window. */
export function ResizeHandle({ between = "column", onDrag, onKey }: Props) {
  const startDrag = useWindowDrag();
  const start = (event: React.MouseEvent) => {
    event.preventDefault();
    const at = (e: MouseEvent | React.MouseEvent) => (between === "row" ? e.clientY : e.clientX);
    const pressed = at(event);
    // The release counts as the last move (a quick drag's final move may come with it alone), unless nothing moved.
    startDrag(
      (e) => onDrag(at(e)),
      (e) => at(e) !== pressed && onDrag(at(e)),
    );
  };
  const key = (event: KeyboardEvent) => {
    if (event.key === "ArrowLeft" || event.key === "ArrowRight" || event.key === "ArrowUp" || event.key === "ArrowDown") {
      event.preventDefault();
      onKey(event.key);
    }
  };
  return (
    <div
      className={between === "row" ? "resize-handle resize-handle-row" : "resize-handle"}
      role="separator"
      aria-orientation={between === "row" ? "horizontal" : "vertical"}
      aria-label="Resize panel"
      title="Drag to resize"
      tabIndex={0}
      onMouseDown={start}
      onKeyDown={key}
    />
  );
}
