import { useState } from "react";
import { useEditor } from "../core/editorContext";
import { modelGroups, readModelFolders, useModelCatalogue } from "../core/modelCatalogue";
import { NO_WORDS } from "../ui/unavailableReasons";
import { useAiBusy } from "./aiControls";

interface Props {
  model: string;
  setModel(model: string): void;
  reprocess(): void;
}

/** Redoes the whole transcript with another recognition model, through the main view's flow. */
export function AiReprocessTab({ model, setModel, reprocess }: Props) {
  const hasWords = useEditor((s) => s.words.length > 0);
  const catalogue = useModelCatalogue(useEditor((s) => s.backendUrl));
  // Read afresh each time the tab is shown, so a folder added in the settings is offered at once.
  const [folders] = useState(() => readModelFolders(localStorage));
  const { isProcessing } = useAiBusy();
  return (
    <div className="ai-tab-body">
      <p className="muted">Re-run transcription with a different model — replaces the current transcript entirely.</p>
      <label className="ai-field">
        <span>Whisper Model</span>
        <select value={model} title="The recognition model for the next transcription" onChange={(e) => setModel(e.target.value)}>
          {modelGroups(catalogue, folders, model).map((group) => (
            <optgroup key={group.label} label={group.label}>
              {group.models.map(([value, text]) => (
                <option key={value} value={value}>
                  {text}
                </option>
              ))}
            </optgroup>
          ))}
        </select>
      </label>
      <button
        type="button"
        className="button-primary ai-run"
        title={hasWords ? "Re-run transcription with the selected model — this will replace all current words" : NO_WORDS}
        disabled={isProcessing || !hasWords}
        onClick={reprocess}
      >
        Reprocess Transcript
      </button>
    </div>
  );
}
