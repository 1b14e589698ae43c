import { FolderOpen, Gauge, Scissors, Volume2, VolumeX, type LucideIcon } from "lucide-react";
import { useRef, type ReactNode } from "react";
import { parseGainDb, parseSpeedFactor } from "./layoutSettings";
import { MoreMenu } from "./MoreMenu";
import { PANEL_ACTIONS, type PanelAction } from "./panelActions";
import { FIT_ITEM, FIT_LABEL, useToolbarFit } from "./useToolbarFit";
import { NumberField } from "../ui/NumberField";
import type { PanelId } from "../ui/panels";
import { NO_MEDIA, NO_WORDS } from "../ui/unavailableReasons";
import "./toolbar.css";

export type ZoneButtonKind = "cut" | "mute" | "gain" | "speed";

export interface ZoneModes {
  cutMode: boolean;
  muteMode: boolean;
  gainMode: boolean;
  speedMode: boolean;
}

interface ToolbarProps {
  mediaLoaded: boolean;
  hasWords: boolean;
  openPanel: PanelId | null;
  fileMenuOpen: boolean;
  modes: ZoneModes;
  gainModeDb: number;
  speedModeValue: number;
  onToggleFileMenu(): void;
  onTogglePanel(panel: PanelId): void;
  onZoneButton(kind: ZoneButtonKind): void;
  onGainModeDb(db: number): void;
  onSpeedModeValue(speed: number): void;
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

/** A toolbar button; a disabled one says why on hover (the wrapper carries it, as disabled buttons get no hover). */
function ToolbarButton({ label, icon: Icon, tooltip, active = false, disabledBecause = null, compact = false, onClick }: ButtonProps) {
  const disabled = disabledBecause !== null;
  return (
    <span className="toolbar-slot" title={disabled ? disabledBecause : (tooltip ?? label)} {...{ [FIT_ITEM]: "" }}>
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
      <ToolbarButton
        label="Cut"
        icon={Scissors}
        tooltip="Cut selected word range or mark in/out area — removes the segment from output"
        active={props.modes.cutMode}
        onClick={() => props.onZoneButton("cut")}
      />
      <ToolbarButton
        label="Mute"
        icon={VolumeX}
        tooltip="Mute selected word range or mark in/out area — silences audio, keeps video"
        active={props.modes.muteMode}
        onClick={() => props.onZoneButton("mute")}
      />
      <ToolbarButton
        label="Sound Gain"
        icon={Volume2}
        tooltip="Add gain zone from selection or mark in/out — adjust volume up or down"
        active={props.modes.gainMode}
        onClick={() => props.onZoneButton("gain")}
      />
      <NumberField
        value={props.gainModeDb}
        parse={parseGainDb}
        onValue={props.onGainModeDb}
        min={-24}
        max={24}
        step={0.5}
        title="Volume adjustment in decibels for new gain zones — positive boosts, negative reduces"
        label="Gain in decibels"
      />
      <ToolbarButton
        label="Speed Adjust"
        icon={Gauge}
        tooltip="Add speed zone from selection or mark in/out — change playback speed"
        active={props.modes.speedMode}
        onClick={() => props.onZoneButton("speed")}
      />
      <NumberField
        value={props.speedModeValue}
        parse={parseSpeedFactor}
        onValue={props.onSpeedModeValue}
        min={0.25}
        max={4}
        step={0.05}
        title="Playback speed multiplier for new speed zones — 1x is normal, 2x is double speed"
        label="Speed factor"
      />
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
              compact={fit?.compact ?? false}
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
