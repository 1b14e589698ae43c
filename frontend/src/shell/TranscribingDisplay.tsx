const BAR_HEIGHTS = [35, 60, 45, 80, 55, 70, 40, 65, 50, 75, 40, 58];

/** What the transcript pane shows while a transcription runs; the percentage is not shown. */
export function TranscribingDisplay({ status }: { status: string }) {
  return (
    <div className="transcribing" role="status">
      <div className="transcribing-bars" aria-hidden="true">
        {BAR_HEIGHTS.map((height, i) => (
          <span key={i} style={{ height: `${height}%`, animationDelay: `${75 * i}ms` }} />
        ))}
      </div>
      <div className="transcribing-title">Processing audio</div>
      <div className="muted">{status || "Please wait..."}</div>
      <div className="transcribing-track">
        <span />
      </div>
    </div>
  );
}
