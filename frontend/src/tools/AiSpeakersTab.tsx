import { useState } from "react";
import { useEditor, useEditorStore } from "../core/editorContext";
import { failureNotice, messages } from "../ui/messages";
import { NO_WORDS } from "../ui/unavailableReasons";
import { AiRunButton } from "./aiControls";
import { useAiSettingsStore } from "./aiSettingsContext";
import { labelSpeakers, serviceSpeakerLabelling, type SpeakerCount } from "./speakerLabelling";

/** The counts offered besides letting the labelling count the voices itself. */
const COUNTS = [1, 2, 3, 4, 5, 6, 7, 8];

const foundText = (speakers: readonly string[]) =>
  `Found ${speakers.length} speaker${speakers.length === 1 ? "" : "s"}: ${speakers.join(", ")}.`;

/** Labels who speaks each word, offline, with the number of voices told or counted. */
export function AiSpeakersTab() {
  const store = useEditorStore();
  const hasWords = useEditor((s) => s.words.length > 0);
  const [count, setCount] = useState<SpeakerCount>("auto");
  const ai = useAiSettingsStore();
  const [outcome, setOutcome] = useState<string | null>(null);

  const run = () => {
    ai.setProcessing(true, "Labelling speakers...");
    setOutcome(null);
    labelSpeakers(store, serviceSpeakerLabelling(store.getState().backendUrl), count)
      .then((result) => setOutcome(result.labelled ? foundText(result.speakers) : result.reason))
      .catch((error: unknown) => {
        console.error("Speaker labelling error:", error);
        void messages.tell(
          failureNotice("Label Speakers failed", "Quillcut could not tell the speakers apart in this recording.", error),
        );
      })
      .finally(() => ai.setProcessing(false));
  };

  return (
    <div className="ai-tab-body">
      <p className="muted">
        Find who speaks each word, on this machine. Choose a speaker&apos;s name in the transcript to rename them, merge them into
        another or select everything they say.
      </p>
      <label className="ai-field">
        <span>Speakers</span>
        <select
          value={String(count)}
          title="How many people speak in the recording; Auto lets the labelling count them"
          onChange={(event) => setCount(event.target.value === "auto" ? "auto" : Number(event.target.value))}
        >
          <option value="auto">Auto</option>
          {COUNTS.map((n) => (
            <option key={n} value={String(n)}>
              {n}
            </option>
          ))}
        </select>
      </label>
      <AiRunButton
        caption="Label Speakers"
        tooltip="Label every word with its speaker; names given before are replaced"
        disabledBecause={hasWords ? null : NO_WORDS}
        onClick={run}
      />
      {outcome && (
        <p className="muted" role="status">
          {outcome}
        </p>
      )}
    </div>
  );
}
