import { useEditor } from "../core/editorContext";
import { NO_WORDS } from "../ui/unavailableReasons";
import { useAiBusy } from "./aiControls";

const MODEL_GROUPS: { label: string; models: [value: string, text: string][] }[] = [
  {
    label: "Multilingual (any language)",
    models: [
      ["tiny", "tiny — ~75 MB · fastest, low accuracy"],
      ["base", "base — ~140 MB · fast, decent accuracy"],
      ["small", "small — ~460 MB · good balance"],
      ["medium", "medium — ~1.5 GB · better accuracy"],
      ["large-v2", "large-v2 — ~2.9 GB · high accuracy"],
      ["large-v3", "large-v3 — ~2.9 GB · best overall ★"],
      ["large-v3-turbo", "large-v3-turbo — ~1.6 GB · fast + accurate ★"],
      ["distil-large-v3", "distil-large-v3 — ~1.5 GB · fast, near large-v3 quality"],
    ],
  },
  {
    label: "English-only (faster & more accurate for English)",
    models: [
      ["tiny.en", "tiny.en — ~75 MB · fastest English"],
      ["base.en", "base.en — ~140 MB · fast English"],
      ["small.en", "small.en — ~460 MB · good English"],
      ["medium.en", "medium.en — ~1.5 GB · great English"],
      ["distil-small.en", "distil-small.en — ~190 MB · fast English ★"],
      ["distil-medium.en", "distil-medium.en — ~750 MB · best fast English ★"],
    ],
  },
];

interface Props {
  model: string;
  setModel(model: string): void;
  reprocess(): void;
}

/** Redoes the whole transcript with another recognition model, through the main view's flow. */
export function AiReprocessTab({ model, setModel, reprocess }: Props) {
  const hasWords = useEditor((s) => s.words.length > 0);
  const { isProcessing } = useAiBusy();
  return (
    <div className="ai-tab-body">
      <p className="muted">Re-run transcription with a different model — replaces the current transcript entirely.</p>
      <label className="ai-field">
        <span>Whisper Model</span>
        <select value={model} title="The recognition model for the next transcription" onChange={(e) => setModel(e.target.value)}>
          {MODEL_GROUPS.map((group) => (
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
