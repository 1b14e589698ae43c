import { FolderOpen, Gauge, Scissors, Volume2, VolumeX, type LucideIcon } from "lucide-react";
import { Fragment, useRef, type ReactNode } from "react";
import { ZONE_KIND_TABLE, type ValuedZoneKind, type ZoneKind, type ZoneMode, type ZoneModeValues } from "../core/zoneKinds";
import { parseGainDb, parseSpeedFactor } from "./layoutSettings";
import { MoreMenu } from "./MoreMenu";
import { PANEL_ACTIONS, type PanelAction } from "./panelActions";
import { FIT_ITEM, FIT_LABEL, useToolbarFit } from "./useToolbarFit";
import { NumberField } from "../ui/NumberField";
import type { PanelId } from "../ui/panels";
import { NO_MEDIA, NO_WORDS } from "../ui/unavailableReasons";
import "./toolbar.css";

/** Each kind's toolbar button: it makes a zone from the selection or marks, or else toggles the kind's mode. */
const ZONE_BUTTONS: Record<ZoneKind, { label: string; icon: LucideIcon; tooltip: string }> = {
  cut: { label: "Cut", icon: Scissors, tooltip: "Cut selected word range or mark in/out area — removes the segment from output" },
  mute: { label: "Mute", icon: VolumeX, tooltip: "Mute selected word range or mark in/out area — silences audio, keeps video" },
  gain: { label: "Sound Gain", icon: Volume2, tooltip: "Add gain zone from selection or mark in/out — adjust volume up or down" },
  speed: { label: "Speed Adjust", icon: Gauge, tooltip: "Add speed zone from selection or mark in/out — change playback speed" },
};

/** The field beside a valued kind's button, holding the number its new zones get. */
const VALUE_FIELDS: Record<ValuedZoneKind, { parse(text: string): number; title: string; label: string }> = {
  gain: {
    parse: parseGainDb,
    title: "Volume adjustment in decibels for new gain zones — positive boosts, negative reduces",
    label: "Gain in decibels",
  },
  speed: {
    parse: parseSpeedFactor,
    title: "Playback speed multiplier for new speed zones — 1x is normal, 2x is double speed",
    label: "Speed factor",
  },
};

interface ToolbarProps {
  mediaLoaded: boolean;
  hasWords: boolean;
  openPanel: PanelId | null;
  fileMenuOpen: boolean;
  zoneMode: ZoneMode;
  modeValues: ZoneModeValues;
  onToggleFileMenu(): void;
  onTogglePanel(panel: PanelId): void;
  onZoneButton(kind: ZoneKind): void;
  onModeValue(kind: ValuedZoneKind, value: number): void;
  /** The File menu, drawn below its button. */
  fileMenu: ReactNode;
}

interface ButtonProps {
  label: string;
  icon: LucideIcon;
  tooltip?: string;
  active?: boolean;
  disabledBecause?: string | null;
  /** Icon alone; the label stays the button's name and its tooltip. */
  compact?: boolean;
  onClick(): void;
}

/**
 * A toolbar button; a disabled one says why on hover (the wrapper carries it, as disabled buttons
 * get no hover). Drawn as an icon alone, its tooltip starts with its name.
 */
function ToolbarButton({ label, icon: Icon, tooltip, active = false, disabledBecause = null, compact = false, onClick }: ButtonProps) {
  const disabled = disabledBecause !== null;
  const told = disabled ? disabledBecause : tooltip;
  const title = !told ? label : compact ? `${label} — ${told}` : told;
  return (
    <span className="toolbar-slot" title={title} {...{ [FIT_ITEM]: "" }}>
      <button
        type="button"
        className={`toolbar-button${active ? " active" : ""}`}
        disabled={disabled}
        aria-pressed={active}
        aria-label={label}
        onClick={onClick}
      >
        <Icon size={16} aria-hidden="true" />
        {!compact && <span className={FIT_LABEL}>{label}</span>}
      </button>
    </span>
  );
}

/** The header's controls, left to right; panel buttons that do not fit move into "More". */
export function Toolbar(props: ToolbarProps) {
  const row = useRef<HTMLDivElement>(null);
  const fit = useToolbarFit(row);
  const shown = fit?.shown ?? PANEL_ACTIONS.length;
  const blockedBy = (needs: PanelAction["needs"]) =>
    needs === "media" && !props.mediaLoaded ? NO_MEDIA : needs === "words" && !props.hasWords ? NO_WORDS : null;
  const overflow = PANEL_ACTIONS.slice(shown);

  return (
    <div className="toolbar" role="toolbar">
      <div className="file-menu-anchor">
        <ToolbarButton label="File" icon={FolderOpen} active={props.fileMenuOpen} onClick={props.onToggleFileMenu} />
        {props.fileMenuOpen && props.fileMenu}
      </div>
      {ZONE_KIND_TABLE.map((row) => (
        <Fragment key={row.kind}>
          <ToolbarButton
            {...ZONE_BUTTONS[row.kind]}
            active={props.zoneMode === row.kind}
            onClick={() => props.onZoneButton(row.kind)}
          />
          {row.value && (
            <NumberField
              {...VALUE_FIELDS[row.kind]}
              value={props.modeValues[row.kind]}
              onValue={(value) => props.onModeValue(row.kind, value)}
              min={row.value.min}
              max={row.value.max}
              step={row.value.step}
            />
          )}
        </Fragment>
      ))}
      <div className="toolbar-panels" ref={row}>
        {PANEL_ACTIONS.slice(0, shown).map((action, i) =>
          action === "separator" ? (
            <span key={i} className="toolbar-separator" {...{ [FIT_ITEM]: "" }} />
          ) : (
            <ToolbarButton
              key={action.panel}
              label={action.label}
              icon={action.icon}
              tooltip={action.tooltip}
              active={props.openPanel === action.panel}
              disabledBecause={blockedBy(action.needs)}
              compact={fit !== null && i >= fit.labelled}
              onClick={() => props.onTogglePanel(action.panel)}
            />
          ),
        )}
        {overflow.some((action) => action !== "separator") && (
          <MoreMenu actions={overflow} openPanel={props.openPanel} blockedBy={blockedBy} onChoose={props.onTogglePanel} />
        )}
      </div>
    </div>
  );
}
