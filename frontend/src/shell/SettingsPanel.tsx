import { Play, Scissors } from "lucide-react";
import { useState } from "react";
import { clampPauseMs, readPauseTightening, writePauseTightening, type PauseTightening } from "../core/pauseTightening";
import { Check } from "../ui/controls";
import { readConfidenceThreshold } from "../transcript/wordStates";
import { useEditor, useEditorStore } from "../core/editorContext";
import type { PanelProps } from "../ui/panels";
import { Card, SliderField } from "./settingsControls";
import { SettingsModels } from "./settingsModels";
import { SettingsNumbers } from "./settingsNumbers";
import { SettingsDefaultProvider, SettingsProviderCards } from "./settingsProviders";
import { SettingsShortcuts } from "./settingsShortcuts";
import { clampThreshold, typedNumber, writeConfidenceThreshold } from "./settingsValues";
import "./settings.css";

const PADDING_TITLE = "Extra time in seconds to show before and after each zone during preview";
const TIGHTEN_TITLE = "When words are deleted, also shorten the pause they leave to at most this long";
const THRESHOLD_TITLE = "Words below this confidence get an orange underline — lower values show fewer warnings";

/** Every user setting in one column; each change applies and is stored at once. */
export function SettingsPanel({ host }: PanelProps) {
  const store = useEditorStore();
  const padding = useEditor((s) => s.zonePreviewPaddingSeconds);
  const backendUrl = useEditor((s) => s.backendUrl);
  const [threshold, setThreshold] = useState(() => readConfidenceThreshold(localStorage));
  const [tightening, setTightening] = useState(() => readPauseTightening(localStorage));

  const changeThreshold = (value: number) => {
    const clamped = clampThreshold(value);
    writeConfidenceThreshold(localStorage, clamped);
    setThreshold(clamped);
  };
  const changePadding = (seconds: number) => store.setZonePreviewPaddingSeconds(seconds);
  const changeTightening = (change: Partial<PauseTightening>) => {
    const next = { ...tightening, ...change, ms: clampPauseMs(change.ms ?? tightening.ms) };
    writePauseTightening(localStorage, next);
    setTightening(next);
  };

  return (
    <div className="settings-panel">
      <Card icon={<Play size={16} />} title="Playback">
        <span className="settings-label">Zone preview padding (seconds before and after)</span>
        <SliderField
          value={padding}
          min={0}
          max={10}
          step={0.25}
          title={PADDING_TITLE}
          label="Zone preview padding"
          parse={typedNumber}
          onValue={changePadding}
          unit="s"
        />
      </Card>

      <Card icon={<Scissors size={16} />} title="Editing">
        <Check
          label="Tighten pauses when deleting words"
          title={TIGHTEN_TITLE}
          checked={tightening.enabled}
          onChange={(enabled) => changeTightening({ enabled })}
          note="The pause left where words were cut is shortened to at most the length below, in the same undo step."
        />
        <SliderField
          value={tightening.ms}
          min={0}
          max={2000}
          step={50}
          title={TIGHTEN_TITLE}
          label="Longest pause left"
          parse={typedNumber}
          onValue={(ms) => changeTightening({ ms })}
          unit="ms"
        />
      </Card>

      <section className="settings-section">
        <span className="settings-label">Low-Confidence Word Threshold</span>
        <p className="muted">
          Words with confidence below this value are highlighted with an orange dotted underline. Whisper often gets
          homophones and proper nouns wrong at low confidence.
        </p>
        <SliderField
          value={threshold}
          min={0}
          max={1}
          step={0.05}
          title={THRESHOLD_TITLE}
          label="Low-confidence threshold"
          parse={(text) => clampThreshold(typedNumber(text))}
          onValue={changeThreshold}
        />
        <div className="settings-scale muted">
          <span>Show all</span>
          <span>{threshold.toFixed(2)}</span>
          <span>Strict</span>
        </div>
      </section>
      <SettingsNumbers storage={localStorage} />

      <hr />
      <SettingsShortcuts storage={localStorage} />
      <SettingsDefaultProvider />
      <hr />
      <SettingsModels host={host} />
      <SettingsProviderCards backendUrl={backendUrl} />
    </div>
  );
}
