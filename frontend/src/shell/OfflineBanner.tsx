/** The strip along the bottom edge while the processing service does not answer; it blocks nothing. */
export function OfflineBanner() {
  return (
    <div className="offline-banner" role="status">
      <svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="2" aria-hidden="true">
        <path d="M12 3 2 21h20L12 3z" strokeLinejoin="round" />
        <path d="M12 10v5M12 18h.01" strokeLinecap="round" />
      </svg>
      Backend disconnected — retrying...
    </div>
  );
}
