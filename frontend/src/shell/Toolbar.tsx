import type { ReactNode } from "react";
import { parseGainDb, parseSpeedFactor } from "./layoutSettings";
import { NumberField } from "../ui/NumberField";
import type { PanelId } from "../ui/panels";
import { NO_MEDIA, NO_WORDS } from "../ui/unavailableReasons";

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
  tooltip?: string;
  active?: boolean;
  disabledBecause?: string | null;
  onClick(): void;
  icon?: ReactNode;
}

/** A toolbar button; a disabled one says why on hover (the wrapper carries it, as disabled buttons get no hover). */
export function ToolbarButton({ label, tooltip, active = false, disabledBecause = null, onClick, icon }: ButtonProps) {
  const disabled = disabledBecause !== null;
  return (
    <span className="toolbar-slot" title={disabled ? disabledBecause : (tooltip ?? label)}>
      <button
        type="button"
        className={`toolbar-button${active ? " active" : ""}`}
        disabled={disabled}
        aria-pressed={active}
        aria-label={label}
        onClick={onClick}
      >
        {icon}
        {label}
      </button>
    </span>
  );
}

const EDIT_BUTTONS: { panel: PanelId; label: string; tooltip?: string; needs: "media" | "words" | null; icon?: string }[] = [
  { panel: "zones", label: "Edit Zones", tooltip: "Open zone editor panel — view and manage all cut, mute, gain, and speed zones", needs: "media" },
  { panel: "silence", label: "Trim Silence", tooltip: "Detect and remove silent pauses — batch-removes silence above a configurable threshold", needs: "media", icon: "PA" },
  { panel: "markers", label: "Chapter Marks", tooltip: "Add and manage timeline markers — chapter points, key moments, YouTube timestamps", needs: "media" },
  { panel: "music", label: "Bkg. Music", tooltip: "Add background music track with auto-ducking — music lowers when someone speaks", needs: "media" },
  { panel: "append", label: "Add Clips", tooltip: "Append additional video clips — concatenate multiple files during export", needs: "media" },
];

const APP_BUTTONS: typeof EDIT_BUTTONS = [
  { panel: "review", label: "Review", tooltip: "Words the recogniser may have got wrong — hear, accept, correct or cut them one by one", needs: "words" },
  { panel: "ai", label: "AI Tools", tooltip: "AI filler detection, clip suggestions, and transcript analysis", needs: "words" },
  { panel: "export", label: "Export", needs: "media" },
  { panel: "settings", label: "Settings", needs: null },
  { panel: "help", label: "Help", tooltip: "View help and feature documentation", needs: null },
];

/** The header's controls, left to right. */
export function Toolbar(props: ToolbarProps) {
  const blockedBy = (needs: "media" | "words" | null) =>
    needs === "media" && !props.mediaLoaded ? NO_MEDIA : needs === "words" && !props.hasWords ? NO_WORDS : null;
  const panelButton = ({ panel, label, tooltip, needs, icon }: (typeof EDIT_BUTTONS)[number]) => (
    <ToolbarButton
      key={panel}
      label={label}
      tooltip={tooltip}
      active={props.openPanel === panel}
      disabledBecause={blockedBy(needs)}
      onClick={() => props.onTogglePanel(panel)}
      icon={icon ? <span className="toolbar-icon">{icon}</span> : undefined}
    />
  );
  return (
    <div className="toolbar" role="toolbar">
      <div className="file-menu-anchor">
        <ToolbarButton label="File" active={props.fileMenuOpen} onClick={props.onToggleFileMenu} />
        {props.fileMenuOpen && props.fileMenu}
      </div>
      <ToolbarButton
        label="Cut"
        tooltip="Cut selected word range or mark in/out area — removes the segment from output"
        active={props.modes.cutMode}
        onClick={() => props.onZoneButton("cut")}
      />
      <ToolbarButton
        label="Mute"
        tooltip="Mute selected word range or mark in/out area — silences audio, keeps video"
        active={props.modes.muteMode}
        onClick={() => props.onZoneButton("mute")}
      />
      <ToolbarButton
        label="Sound Gain"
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
      <span className="toolbar-separator" />
      {EDIT_BUTTONS.map(panelButton)}
      <span className="toolbar-separator" />
      {APP_BUTTONS.map(panelButton)}
    </div>
  );
}
