import { Play, X } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useShallow } from "zustand/react/shallow";
import type { GainRange, SpeedRange, TimeRange } from "../core/documentModel";
import type { EditorStore } from "../core/editorStore";
import { ZONE_KIND_TABLE, ZONE_KINDS, zoneKind, zoneListsByKind, type ValuedZoneKind, type ZoneKind } from "../core/zoneKinds";
import { clamp } from "../core/zones";
import { usePlayback } from "../playback/playbackContext";
import { useEditor, useEditorStore } from "../core/editorContext";
import { NumberField } from "../ui/NumberField";
import type { PanelProps } from "../ui/panels";
import { isFormControl } from "../ui/formControl";
import { numberOr } from "../ui/controls";
import { useKeyScope } from "../ui/keyScope";
import { formatShortTime } from "./timelineGeometry";
import { askToDeleteZone } from "./deleteQuestions";
import { playPreview, previewSpan } from "./zonePreview";
import "./zones.css";

type Filter = "all" | ZoneKind;
interface Selected {
  kind: ZoneKind;
  id: string;
}

const GAIN_TITLE = "Volume adjustment in decibels — +6 dB doubles volume, -6 dB halves it";
const GAIN_INPUT = zoneKind("gain").value;
const SPEED_INPUT = zoneKind("speed").value;

/** The control that edits the number a zone of a valued kind carries. */
const VALUE_EDITORS: Record<ValuedZoneKind, (zone: TimeRange, store: EditorStore) => ReactNode> = {
  gain: (zone, store) => <GainInput zone={zone as GainRange} store={store} />,
  speed: (zone, store) => <SpeedInput zone={zone as SpeedRange} store={store} />,
};

export const gainLabel = (gainDb: number) => `${gainDb > 0 ? "+" : ""}${gainDb.toFixed(1)} dB`;

/** Every cut, mute, gain and speed zone by kind: filter, preview, level and factor, global gain, delete. */
export function ZoneEditorPanel(_: Partial<PanelProps>) {
  const store = useEditorStore();
  const { media } = usePlayback();
  const zones = useEditor(useShallow(zoneListsByKind));
  const globalGainDb = useEditor((s) => s.globalGainDb);
  const padding = useEditor((s) => s.zonePreviewPaddingSeconds);
  const [filter, setFilter] = useState<Filter>("all");
  const [picked, setPicked] = useState<Selected | null>(null);
  const stopPreview = useRef<(() => void) | null>(null);

  // A selection counts only while its zone exists: deleting or undoing it elsewhere drops it.
  const exists = (zone: Selected | null) =>
    zone !== null && zones[zone.kind].some((z) => z.id === zone.id);
  const selected = exists(picked) ? picked : null;
  // Forget it for good, so an undo that brings the zone back does not select it again.
  useEffect(() => {
    if (picked && !selected) setPicked(null);
  }, [picked, selected]);
  const total = ZONE_KINDS.reduce((sum, kind) => sum + zones[kind].length, 0);

  const remove = async (zone: Selected) => {
    if (!(await askToDeleteZone())) return;
    store.removeZone(zone.kind, zone.id);
    setPicked((current) => (current?.kind === zone.kind && current.id === zone.id ? null : current));
  };

  const preview = (zone: TimeRange) => {
    const element = media.current;
    if (!element) return;
    stopPreview.current?.();
    const { duration, zonePreviewPaddingSeconds } = store.getState();
    const { from, to } = previewSpan(zone.start, zone.end, zonePreviewPaddingSeconds, duration, element.duration);
    stopPreview.current = playPreview(element, from, to, store.setCurrentTime);
  };

  useEffect(() => () => stopPreview.current?.(), []);

  // Unlike the timeline's, a deletion here lets the key go on to the shortcuts.
  useKeyScope("panel", (event) => {
    if (event.key === "Escape") setPicked(null);
    if ((event.key === "Delete" || event.key === "Backspace") && selected) {
      event.preventDefault();
      void remove(selected);
    }
    return "pass";
  });

  const rowControls = (kind: ZoneKind, zone: TimeRange) => (
    <>
      <button
        type="button"
        className="icon-button zone-row-action"
        aria-label="Preview zone"
        title={`Play ${padding.toFixed(2)}s before and after zone`}
        onClick={() => preview(zone)}
      >
        <Play size={14} aria-hidden="true" />
      </button>
      <button
        type="button"
        className="icon-button zone-row-action"
        aria-label="Delete zone"
        title={`Delete ${kind} zone`}
        onClick={() => void remove({ kind, id: zone.id })}
      >
        <X size={14} aria-hidden="true" />
      </button>
    </>
  );

  return (
    <div className="panel-stack">
      <div className="panel-row zone-header">
        <div>
          <h3>Zone Editor</h3>
          <p className="muted">Manage all timeline zones ({total} total)</p>
        </div>
        <label className="zone-padding" title="Preview time before and after each zone">
          <span>Preview</span>
          <span className="panel-note">before/after</span>
          <NumberField
            value={padding}
            parse={(text) => numberOr(text, 0)}
            onValue={store.setZonePreviewPaddingSeconds}
            min={0}
            max={10}
            step={0.25}
            title="Preview time before and after each zone"
            label="Preview padding"
          />
          <span>sec</span>
        </label>
      </div>
      <div className="zone-filters" role="group" aria-label="Filter">
        {[{ kind: "all", label: "All" } as const, ...ZONE_KIND_TABLE].map(({ kind, label }) => (
          <button
            key={kind}
            type="button"
            className={`zone-filter zone-${kind}${filter === kind ? " active" : ""}`}
            aria-pressed={filter === kind}
            title={kind === "all" ? "Show all zones" : `Show only ${label} zones`}
            onClick={() => setFilter(kind)}
          >
            {label}
          </button>
        ))}
      </div>
      {total === 0 && <p className="muted">No zones yet. Create zones from the toolbar or by highlighting words.</p>}
      {ZONE_KIND_TABLE.filter((s) => (filter === "all" || filter === s.kind) && zones[s.kind].length > 0).map((section) => (
        <section key={section.kind} className="panel-field" aria-label={section.heading}>
          <h4>
            {section.heading} ({zones[section.kind].length})
          </h4>
          {section.kind === "gain" && <GlobalGain value={globalGainDb} onChange={store.setGlobalGainDb} />}
          <ul className="panel-list">
            {zones[section.kind].map((zone) => (
              <li
                key={zone.id}
                className={`panel-list-item zone-row zone-${section.kind}${selected?.kind === section.kind && selected.id === zone.id ? " selected" : ""}`}
                onClick={(event) => {
                  if (!isFormControl(event.target)) setPicked({ kind: section.kind, id: zone.id });
                }}
              >
                <span className="mono grow">
                  {formatShortTime(zone.start)} - {formatShortTime(zone.end)}
                </span>
                {section.value && VALUE_EDITORS[section.kind](zone, store)}
                {rowControls(section.kind, zone)}
              </li>
            ))}
          </ul>
        </section>
      ))}
    </div>
  );
}

function GlobalGain({ value, onChange }: { value: number; onChange(gainDb: number): void }) {
  return (
    <div className="zone-global-gain">
      <span>Global Gain</span>
      <input
        type="range"
        min={GAIN_INPUT.min}
        max={GAIN_INPUT.max}
        step={GAIN_INPUT.step}
        value={value}
        aria-label="Global gain slider"
        onChange={(e) => onChange(Number(e.target.value))}
      />
      <NumberField
        value={value}
        parse={(text) => clamp(numberOr(text, 0), GAIN_INPUT.min, GAIN_INPUT.max)}
        onValue={onChange}
        min={GAIN_INPUT.min}
        max={GAIN_INPUT.max}
        step={GAIN_INPUT.step}
        title={GAIN_TITLE}
        label="Global gain"
      />
      <span>dB</span>
    </div>
  );
}

function GainInput({ zone, store }: { zone: GainRange; store: EditorStore }) {
  return (
    <>
      <span className="zone-value">{gainLabel(zone.gainDb)}</span>
      <NumberField
        value={zone.gainDb}
        parse={(text) => numberOr(text, 0)}
        onValue={(gainDb) => store.setZoneValue("gain", zone.id, gainDb)}
        min={GAIN_INPUT.min}
        max={GAIN_INPUT.max}
        step={GAIN_INPUT.step}
        title={GAIN_TITLE}
        label="Zone gain"
      />
    </>
  );
}

function SpeedInput({ zone, store }: { zone: SpeedRange; store: EditorStore }) {
  return (
    <>
      <span className="zone-value">{zone.speed.toFixed(2)}x</span>
      <NumberField
        value={zone.speed}
        parse={(text) => numberOr(text, 1, [0])}
        onValue={(speed) => store.setZoneValue("speed", zone.id, speed)}
        min={SPEED_INPUT.min}
        max={SPEED_INPUT.max}
        step={SPEED_INPUT.step}
        title="Playback speed multiplier — 1.0x is normal, 2.0x is twice as fast"
        label="Zone speed"
      />
    </>
  );
}
