import { ZoomIn } from "lucide-react";
import { ZONE_KIND_TABLE, newZoneValue, zoneKind, type ValuedZoneKind, type ZoneKind, type ZoneMode, type ZoneModeValues } from "../core/zoneKinds";

interface Props {
  mode: ZoneMode;
  modeValues: ZoneModeValues;
  markIn: number | null;
  markOut: number | null;
  adjusted: boolean;
  onAdjusted(on: boolean): void;
  visible: Record<ZoneKind, boolean>;
  onToggle(kind: ZoneKind): void;
  canZoomToSelection: boolean;
  onZoomToSelection(): void;
}

const TOGGLE_TOOLTIPS: Record<ZoneKind, string> = {
  cut: "Toggle cut zones on the timeline — red overlays show removed segments",
  mute: "Toggle mute zones on the timeline — blue overlays show silenced segments",
  gain: "Toggle gain zones on the timeline — amber overlays show volume adjustments",
  speed: "Toggle speed zones on the timeline — emerald overlays show speed changes",
};

const ZOOM_TO_SELECTION_HELP =
  "Zoom the lower strip to the marked range, or to the selected words when nothing is marked (Z)";

/** How the mode badge shows the number new zones of a valued kind get. */
const MODE_VALUE: Record<ValuedZoneKind, (value: number) => string> = {
  gain: (db) => `${db.toFixed(1)} dB`,
  speed: (speed) => `${speed.toFixed(2)}x`,
};

function modeBadge(mode: ZoneKind, values: ZoneModeValues): string {
  const value = newZoneValue(mode, values);
  const { label } = zoneKind(mode);
  return value === undefined ? `${label} mode` : `${label} mode (${MODE_VALUE[mode as ValuedZoneKind](value)})`;
}

/** The timeline's header line: the drawing mode and marks on the left, what it shows on the right. */
export function TimelineHeader(props: Props) {
  const { mode, modeValues, markIn, markOut, adjusted, onAdjusted, visible, onToggle } = props;
  return (
    <div className="timeline-header">
      <span className="timeline-caption">Timeline</span>
      {mode && <span className={`badge badge-${mode}`}>{modeBadge(mode, modeValues)}</span>}
      {markIn !== null && <span className="badge badge-mark">I {markIn.toFixed(2)}s</span>}
      {markOut !== null && <span className="badge badge-mark">O {markOut.toFixed(2)}s</span>}
      <span className="timeline-controls">
        <button
          type="button"
          className="zone-toggle timeline-zoom-selection"
          title={ZOOM_TO_SELECTION_HELP}
          disabled={!props.canZoomToSelection}
          onClick={props.onZoomToSelection}
        >
          <ZoomIn size={11} aria-hidden="true" /> Zoom to selection
        </button>
        <span className="toolbar-separator" />
        <label title="Show the timeline as the export plays it: cuts closed up and speed zones at their speed, exactly as long as the output">
          <input type="checkbox" checked={adjusted} onChange={(e) => onAdjusted(e.target.checked)} /> Show adjusted
          timeline
        </label>
        <span className="toolbar-separator" />
        <span className="timeline-caption">Show zones</span>
        {ZONE_KIND_TABLE.map(({ kind, label }) => (
          <button
            key={kind}
            type="button"
            className={`zone-toggle zone-toggle-${kind}${visible[kind] ? " on" : ""}`}
            title={TOGGLE_TOOLTIPS[kind]}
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
