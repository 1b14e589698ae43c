import type { ZoneKind } from "../core/documentModel";

interface Props {
  mode: ZoneKind | null;
  gainModeDb: number;
  speedModeValue: number;
  markIn: number | null;
  markOut: number | null;
  adjusted: boolean;
  onAdjusted(on: boolean): void;
  visible: Record<ZoneKind, boolean>;
  onToggle(kind: ZoneKind): void;
}

const TOGGLES: { kind: ZoneKind; label: string; tooltip: string }[] = [
  { kind: "cut", label: "Cut", tooltip: "Toggle cut zones on the timeline — red overlays show removed segments" },
  { kind: "mute", label: "Mute", tooltip: "Toggle mute zones on the timeline — blue overlays show silenced segments" },
  { kind: "gain", label: "Gain", tooltip: "Toggle gain zones on the timeline — amber overlays show volume adjustments" },
  { kind: "speed", label: "Speed", tooltip: "Toggle speed zones on the timeline — emerald overlays show speed changes" },
];

/** The timeline's header line: the drawing mode and marks on the left, what it shows on the right. */
export function TimelineHeader({ mode, gainModeDb, speedModeValue, markIn, markOut, adjusted, onAdjusted, visible, onToggle }: Props) {
  return (
    <div className="timeline-header">
      <span className="timeline-caption">Timeline</span>
      {mode === "cut" && <span className="badge badge-cut">Cut mode</span>}
      {mode === "mute" && <span className="badge badge-mute">Mute mode</span>}
      {mode === "gain" && <span className="badge badge-gain">Gain mode ({gainModeDb.toFixed(1)} dB)</span>}
      {mode === "speed" && <span className="badge badge-speed">Speed mode ({speedModeValue.toFixed(2)}x)</span>}
      {markIn !== null && <span className="badge badge-mark">I {markIn.toFixed(2)}s</span>}
      {markOut !== null && <span className="badge badge-mark">O {markOut.toFixed(2)}s</span>}
      <span className="timeline-controls">
        <label title="Compress cut regions to preview the output timeline without gaps">
          <input type="checkbox" checked={adjusted} onChange={(e) => onAdjusted(e.target.checked)} /> Show adjusted
          timeline
        </label>
        <span className="toolbar-separator" />
        <span className="timeline-caption">Show zones</span>
        {TOGGLES.map(({ kind, label, tooltip }) => (
          <button
            key={kind}
            type="button"
            className={`zone-toggle zone-toggle-${kind}${visible[kind] ? " on" : ""}`}
            title={tooltip}
            aria-pressed={visible[kind]}
            onClick={() => onToggle(kind)}
          >
            {label}
          </button>
        ))}
        <span className="toolbar-separator" />
        <span className="muted timeline-hint">Scroll · Ctrl+Scroll to zoom</span>
      </span>
    </div>
  );
}
