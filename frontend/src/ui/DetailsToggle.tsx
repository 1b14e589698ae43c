import "./messages.css";

/** Technical detail behind a "Details" toggle, closed at first. */
export function DetailsToggle({ details }: { details?: string }) {
  if (!details) return null;
  return (
    <details className="failure-details">
      <summary>Details</summary>
      <pre>{details}</pre>
    </details>
  );
}
