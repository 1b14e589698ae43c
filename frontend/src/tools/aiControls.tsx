import { useShallow } from "zustand/react/shallow";
import { useEditorStore } from "../core/editorContext";
import { useAiSettings, useAiSettingsStore } from "./aiSettingsContext";
import { DetailsToggle } from "../ui/DetailsToggle";
import { cancelLocalModel } from "./localModel";

/** The failure text shared by the filler and clip tabs. */
export interface ErrorProps {
  error: string | null;
  setError(error: string | null): void;
}

/** The red failure box of the AI requests, with a way to try again. */
export function AiErrorBox({ error, onRetry }: { error: string | null; onRetry(): void }) {
  if (error === null) return null;
  return (
    <div className="ai-error" role="alert">
      <span>
        The AI request failed. Check the provider and its model in Settings, then choose Retry.
        <DetailsToggle details={error} />
      </span>
      <button type="button" className="button-secondary" title="Try the request again" onClick={onRetry}>
        Retry
      </button>
    </div>
  );
}

export function useAiBusy() {
  return useAiSettings(useShallow((s) => ({ isProcessing: s.isProcessing, processingMessage: s.processingMessage })));
}

/** Stops getting the local model ready, shown while a request waits for it. */
function CancelModelButton() {
  const ai = useAiSettingsStore();
  const editor = useEditorStore();
  const job = useAiSettings((s) => s.localModelJob);
  if (job === null) return null;
  return (
    <button
      type="button"
      className="button-secondary"
      title="Stop downloading the local AI model; what was downloaded is kept for the next time"
      onClick={() => void cancelLocalModel(ai, editor.getState().backendUrl)}
    >
      Cancel
    </button>
  );
}

/**
 * A full-width primary button that shows the shared busy state in place of its caption, and under
 * it a way to cancel while the local model is being made ready.
 */
export function AiRunButton(props: { caption: string; tooltip: string; disabledBecause: string | null; onClick(): void }) {
  const busy = useAiBusy();
  return (
    <>
      <button
        type="button"
        className="button-primary ai-run"
        title={props.disabledBecause ?? props.tooltip}
        disabled={busy.isProcessing || props.disabledBecause !== null}
        onClick={props.onClick}
      >
        {busy.isProcessing ? (
          <>
            <span className="spinner" aria-hidden="true" /> {busy.processingMessage}
          </>
        ) : (
          props.caption
        )}
      </button>
      <CancelModelButton />
    </>
  );
}
