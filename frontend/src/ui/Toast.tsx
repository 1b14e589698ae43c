import "./toast.css";

/** A short message at the bottom of the window that takes no input; its owner decides how long it stays. */
export function Toast({ text }: { text: string }) {
  return (
    <div className="toast" role="status" aria-live="polite">
      {text}
    </div>
  );
}
