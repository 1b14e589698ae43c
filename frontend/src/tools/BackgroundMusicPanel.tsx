import { EighthNotes, X } from "lucide-react";
import { lastPathComponent } from "../core/additionalClips";
import { newBackgroundMusic } from "../core/documentModel";
import { useEditor, useEditorStore } from "../core/editorContext";
import { AUDIO_FILTERS } from "../platform/dialogFilters";
import type { PanelProps } from "../ui/panels";
import { Check, PanelTitle, Slider } from "../ui/controls";

/** One music file under the edit, with its level and ducking under speech. */
export function BackgroundMusicPanel({ host }: Pick<PanelProps, "host">) {
  const store = useEditorStore();
  const music = useEditor((s) => s.backgroundMusic);

  const load = async () => {
    const path = await host.openFile({ filters: AUDIO_FILTERS });
    if (path) store.setBackgroundMusic(newBackgroundMusic(path));
  };

  return (
    <div className="panel-stack">
      <PanelTitle icon={<EighthNotes size={16} />} title="Background Music" />
      {!music ? (
        <button
          type="button"
          className="panel-dashed"
          title="Select an audio file to use as background music"
          onClick={() => void load()}
        >
          Load Music File
        </button>
      ) : (
        <>
          <div className="panel-list-item">
            <EighthNotes size={14} aria-hidden="true" />
            <span className="grow">{lastPathComponent(music.path)}</span>
            <button
              type="button"
              className="icon-button"
              title="Remove music"
              aria-label="Remove music"
              onClick={() => store.setBackgroundMusic(null)}
            >
              <X size={14} aria-hidden="true" />
            </button>
          </div>
          <Slider
            label="Volume:"
            title="Background music volume relative to main audio — positive boosts, negative reduces"
            value={music.volumeDb}
            min={-30}
            max={12}
            step={1}
            readout={`${music.volumeDb} dB`}
            onChange={(volumeDb) => store.updateBackgroundMusic({ volumeDb })}
          />
          <Check
            label="Auto-ducking"
            title="Automatically lower music volume when speech is detected"
            note="Lower music volume when speech is detected"
            checked={music.duckingEnabled}
            onChange={(duckingEnabled) => store.updateBackgroundMusic({ duckingEnabled })}
          />
          {music.duckingEnabled && (
            <div className="panel-indent">
              <Slider
                label="Duck amount:"
                title="How much to reduce music volume during speech (1-20 dB)"
                value={music.duckingDb}
                min={1}
                max={20}
                step={1}
                readout={`${music.duckingDb} dB`}
                onChange={(duckingDb) => store.updateBackgroundMusic({ duckingDb })}
              />
              <Slider
                label="Attack:"
                title="How quickly the ducking effect engages when speech starts"
                value={music.duckingAttackMs}
                min={1}
                max={100}
                step={1}
                readout={`${music.duckingAttackMs}ms`}
                onChange={(duckingAttackMs) => store.updateBackgroundMusic({ duckingAttackMs })}
              />
              <Slider
                label="Release:"
                title="How quickly the ducking effect fades when speech ends"
                value={music.duckingReleaseMs}
                min={10}
                max={1000}
                step={10}
                readout={`${music.duckingReleaseMs}ms`}
                onChange={(duckingReleaseMs) => store.updateBackgroundMusic({ duckingReleaseMs })}
              />
            </div>
          )}
          <p className="panel-note">
            The music will be mixed during export. Enable auto-ducking to lower music volume whenever speech is active.
          </p>
        </>
      )}
    </div>
  );
}
