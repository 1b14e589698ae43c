import { Pencil, X } from "lucide-react";
import { useState } from "react";
import type { SilenceRange, SilenceTrimGroup, SilenceTrimSettings } from "../core/documentModel";
import { errorText } from "../core/result";
import { useEditor, useEditorStore } from "../core/editorContext";
import { trimPassName } from "../core/trimPassName";
import { failureNotice, messages } from "../ui/messages";
import { NumberField } from "../ui/NumberField";
import { numberOr, PanelTitle } from "../ui/controls";
import { detectSilence } from "./silenceDetection";
import { ADVICE } from "../ui/advice";

const INITIAL_SETTINGS: SilenceTrimSettings = { minSilenceMs: 500, silenceDb: -35, preBufferMs: 80, postBufferMs: 120 };
const LISTED_RANGES = 50;

interface SettingField {
  key: keyof SilenceTrimSettings;
  label: string;
  title: string;
  min: number;
  max: number;
  step: number;
  parse(text: string): number;
}

const FIELDS: SettingField[] = [
  {
    key: "minSilenceMs",
    label: "Minimum pause length (ms)",
    title: "Minimum duration of silence to detect in milliseconds",
    min: 100,
    max: Number.MAX_SAFE_INTEGER,
    step: 50,
    parse: (text) => numberOr(text, 500, [0]),
  },
  {
    key: "silenceDb",
    label: "Silence threshold (dB)",
    title: "Volume threshold in dB — lower values detect quieter sounds as silence",
    min: -80,
    max: 0,
    step: 1,
    parse: (text) => numberOr(text, -35, [0]),
  },
  {
    key: "preBufferMs",
    label: "Buffer before (ms, +shrink / -expand)",
    title: "Extra time to add before each detected silence",
    min: -5000,
    max: 5000,
    step: 10,
    parse: (text) => numberOr(text, 0),
  },
  {
    key: "postBufferMs",
    label: "Buffer after (ms, +shrink / -expand)",
    title: "Extra time to add after each detected silence",
    min: -5000,
    max: 5000,
    step: 10,
    parse: (text) => numberOr(text, 0),
  },
];

/** Finds the pauses of the media and turns them into cuts, one group per pass. */
export function SilenceTrimmerPanel() {
  const store = useEditorStore();
  const videoPath = useEditor((s) => s.videoPath);
  const groups = useEditor((s) => s.silenceTrimGroups);
  const cutRanges = useEditor((s) => s.cutRanges);
  const [settings, setSettings] = useState(INITIAL_SETTINGS);
  const [ranges, setRanges] = useState<SilenceRange[]>([]);
  const [editing, setEditing] = useState<string | null>(null);
  const [status, setStatus] = useState<string | null>(null);
  const [detecting, setDetecting] = useState(false);
  const editingExists = groups.some((group) => group.id === editing);

  const detect = async () => {
    const { videoPath: path, backendUrl } = store.getState();
    if (!path) return;
    setDetecting(true);
    setRanges([]);
    try {
      const found = await detectSilence(backendUrl, path, settings.minSilenceMs, settings.silenceDb);
      setRanges(found);
      setStatus(`Detected ${found.length} pause ranges.`);
    } catch (error) {
      console.error("Silence detection failed:", error);
      void messages.tell(
        failureNotice(
          "Silence detection failed",
          ADVICE.pausesFailed.sentence,
          errorText(error) || "Unknown error",
        ),
      );
    } finally {
      setDetecting(false);
    }
  };

  const applyAsNew = () => {
    if (ranges.length === 0) return;
    const { groupId, appliedCount } = store.applySilenceTrimGroup(undefined, ranges, settings);
    setEditing(groupId);
    setStatus(`Applied ${appliedCount} cut ranges as ${trimPassName(groupId)}. Undo will revert this pass in one step.`);
  };

  const reapply = () => {
    if (!editing || ranges.length === 0) return;
    const { groupId, appliedCount } = store.applySilenceTrimGroup(editing, ranges, settings);
    setStatus(`Reapplied ${trimPassName(groupId)} with ${appliedCount} cut ranges.`);
  };

  const load = (group: SilenceTrimGroup) => {
    setEditing(group.id);
    setRanges(group.sourceRanges);
    setSettings({ ...group.settings });
    setStatus(`Loaded ${trimPassName(group.id)} for editing. Adjust settings and reapply.`);
  };

  const remove = (id: string) => {
    store.removeSilenceTrimGroup(id);
    if (editing === id) setEditing(null);
    setStatus(`Removed all cut ranges from ${trimPassName(id)}.`);
  };

  return (
    <div className="panel-stack">
      <PanelTitle title="Silence / Pause Trimmer">Detect pauses and convert them into cut ranges.</PanelTitle>
      {FIELDS.slice(0, 2).map((field) => (
        <SettingInput key={field.key} field={field} settings={settings} onChange={setSettings} />
      ))}
      <div className="panel-row">
        {FIELDS.slice(2).map((field) => (
          <SettingInput key={field.key} field={field} settings={settings} onChange={setSettings} />
        ))}
      </div>
      <button
        type="button"
        className="button-primary"
        disabled={detecting || !videoPath}
        title={videoPath ? "Scan the entire audio track for silent pauses" : "Load a video or audio file first"}
        onClick={() => void detect()}
      >
        {detecting ? (
          <>
            <span className="spinner" /> Detecting pauses...
          </>
        ) : (
          "Detect Pauses"
        )}
      </button>
      {status && (
        <p className="muted" role="status">
          {status}
        </p>
      )}
      {ranges.length > 0 && (
        <section className="panel-field">
          {/* The count is in the status line already; the heading only names the list. */}
          <h4>Pauses to cut</h4>
          <div className="panel-row">
            {editingExists && (
              <button type="button" className="button-secondary" title="Re-apply this silence trim group with current settings" onClick={reapply}>
                Reapply Group
              </button>
            )}
            <button type="button" className="button-primary" title="Create a new silence trim group from detected pauses" onClick={applyAsNew}>
              Apply As New Group
            </button>
          </div>
          <ul className="panel-list mono" aria-label="Detected pauses">
            {ranges.slice(0, LISTED_RANGES).map((range, i) => (
              <li key={i}>
                {range.start.toFixed(2)}s - {range.end.toFixed(2)}s ({range.duration.toFixed(2)}s)
              </li>
            ))}
          </ul>
          {ranges.length > LISTED_RANGES && (
            <p className="panel-note">
              Showing the first {LISTED_RANGES} of {ranges.length}.
            </p>
          )}
        </section>
      )}
      {groups.length > 0 && (
        <section className="panel-field">
          <h4>Silence Trim Groups</h4>
          <ul className="panel-list" aria-label="Silence trim groups">
            {groups.map((group) => (
              <li key={group.id} className={`panel-list-item${group.id === editing ? " selected" : ""}`}>
                <div className="grow">
                  <div>{trimPassName(group.id)}</div>
                  <div className="panel-note">
                    {cutRanges.filter((cut) => cut.trimGroupId === group.id).length} cuts · {group.sourceRanges.length} source pauses
                  </div>
                </div>
                <button type="button" className="icon-button" title="Edit and reapply this group" aria-label="Edit group" onClick={() => load(group)}>
                  <Pencil size={14} aria-hidden="true" />
                </button>
                <button type="button" className="icon-button" title="Delete all cuts from this group" aria-label="Delete group" onClick={() => remove(group.id)}>
                  <X size={14} aria-hidden="true" />
                </button>
              </li>
            ))}
          </ul>
        </section>
      )}
    </div>
  );
}

interface SettingInputProps {
  field: SettingField;
  settings: SilenceTrimSettings;
  onChange(settings: SilenceTrimSettings): void;
}

function SettingInput({ field, settings, onChange }: SettingInputProps) {
  return (
    <label className="panel-field">
      <span>{field.label}</span>
      <NumberField
        value={settings[field.key]}
        parse={field.parse}
        onValue={(value) => onChange({ ...settings, [field.key]: value })}
        min={field.min}
        max={field.max}
        step={field.step}
        title={field.title}
        label={field.label}
      />
    </label>
  );
}
