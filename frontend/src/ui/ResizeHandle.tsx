import { useRef, type KeyboardEvent } from "react";

interface Props {
  /** Called with the pointer's x while the handle is dragged. */
  onDrag(clientX: number): void;
  /** Arrow keys while focused; the key's name is passed on. */
  onKey(key: "ArrowLeft" | "ArrowRight" | "ArrowUp" | "ArrowDown"): void;
}

/** A 4-pixel vertical grip between two panes; a drag follows the pointer anywhere in the window. */
export function ResizeHandle({ onDrag, onKey }: Props) {
  const dragging = useRef(false);
  const start = (event: React.MouseEvent) => {
    event.preventDefault();
    dragging.current = true;
    const move = (e: MouseEvent) => dragging.current && onDrag(e.clientX);
    const up = () => {
      dragging.current = false;
      window.removeEventListener("mousemove", move);
      window.removeEventListener("mouseup", up);
    };
    window.addEventListener("mousemove", move);
    window.addEventListener("mouseup", up);
  };
  const key = (event: KeyboardEvent) => {
    if (event.key === "ArrowLeft" || event.key === "ArrowRight" || event.key === "ArrowUp" || event.key === "ArrowDown") {
      event.preventDefault();
      onKey(event.key);
    }
  };
  return (
    <div
      className="resize-handle"
      role="separator"
      aria-orientation="vertical"
      aria-label="Resize panel"
      title="Drag to resize"
      tabIndex={0}
      onMouseDown={start}
      onKeyDown={key}
    />
  );
}
