import { useEditor, useEditorStore } from "../core/editorContext";
import { NO_WORDS } from "../ui/unavailableReasons";
import { AiErrorBox, AiRunButton, type ErrorProps } from "./aiControls";
import { applyAllFillers, detectFillers } from "./aiRequests";
import { useAiSettings, useAiSettingsStore } from "./aiSettingsContext";

const EXAMPLES = ["um", "uh", "like", "you know"].map((w) => `"${w}"`).join(", ");

/**
 * Says what a result found offline lacks, when no AI provider could be asked, and where to set one up;
 * the reason (a server not running, a missing key) is in the tooltip rather than a connection error.
 */
function ProviderNeeded({ reason, openSettings }: { reason: string; openSettings(): void }) {
  return (
    <div className="ai-provider-needed" title={reason}>
      <p className="muted">
        Hesitations and repeated words were found without an AI provider. To also find "like" and "you know", set up a
        provider in Settings.
      </p>
      <button type="button" className="button-secondary" title="Choose and set up an AI provider" onClick={openSettings}>
        Open Settings
      </button>
    </div>
  );
}

/** Detects filler words, offline and through the AI provider when there is one, and turns them into cuts on request. */
export function AiFillerTab({ error, setError, openSettings }: ErrorProps & { openSettings(): void }) {
  const editor = useEditorStore();
  const ai = useAiSettingsStore();
  const hasWords = useEditor((s) => s.words.length > 0);
  const custom = useAiSettings((s) => s.customFillerWords);
  const cutPossible = useAiSettings((s) => s.cutPossibleRepetitions);
  const result = useAiSettings((s) => s.fillerResult);
  const fillers = Array.isArray(result?.fillerWords) ? result.fillerWords : [];

  const detect = async () => {
    const { words, backendUrl } = editor.getState();
    if (words.length === 0) return;
    setError(null);
    const failure = await detectFillers({ ai, words, backendUrl });
    if (failure) setError(failure);
  };

  return (
    <div className="ai-tab-body">
      <p className="muted">Use AI to detect and remove filler words like {EXAMPLES} from your transcript.</p>
      <label className="ai-field">
        <span>Custom filler words (comma-separated)</span>
        <input
          type="text"
          value={custom}
          placeholder="e.g. okay, alright, anyway"
          title="Extra words to count as fillers, separated by commas"
          onChange={(event) => ai.setCustomFillerWords(event.target.value)}
        />
      </label>
      <label className="ai-check" title={'Repeats such as a number read out ("five five") or emphasis ("very very") are listed either way'}>
        <input type="checkbox" checked={cutPossible} onChange={(event) => ai.setCutPossibleRepetitions(event.target.checked)} />
        <span>Also cut possible repetitions</span>
      </label>
      <AiRunButton
        caption="Detect Filler Words"
        tooltip="Scan the entire transcript for filler words (um, uh, like, you know) and mark for removal"
        disabledBecause={hasWords ? null : NO_WORDS}
        onClick={() => void detect()}
      />
      <AiErrorBox error={error} onRetry={() => void detect()} />
      {typeof result?.providerUnavailable === "string" && (
        <ProviderNeeded reason={result.providerUnavailable} openSettings={openSettings} />
      )}
      {result && fillers.length > 0 && (
        <div className="ai-result">
          <p>Found {fillers.length} filler words</p>
          <div className="ai-result-buttons">
            <button
              type="button"
              className="button-primary"
              title="Create cut ranges for all detected filler words at once"
              onClick={() => applyAllFillers(editor, ai)}
            >
              Apply All
            </button>
            <button
              type="button"
              className="button-secondary"
              title="Clear detected filler word results without applying"
              onClick={() => {
                ai.setFillerResult(null);
                setError(null);
              }}
            >
              Dismiss
            </button>
          </div>
          <ul className="ai-filler-list">
            {fillers.map((filler, position) => (
              <li key={position} className="ai-filler-row">
                <strong>"{filler.word}"</strong> — <span className="muted">{filler.reason}</span>
                {filler.possible && !cutPossible && <span className="muted"> (kept)</span>}
              </li>
            ))}
          </ul>
        </div>
      )}
      {result && fillers.length === 0 && <p className="ai-none">No filler words detected.</p>}
    </div>
  );
}
