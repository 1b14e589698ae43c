import { ArrowDown, ArrowUp, Film, X } from "lucide-react";
import { useEditor, useEditorStore } from "../core/editorContext";
import { VIDEO_FILTERS } from "../platform/dialogFilters";
import type { PanelProps } from "../ui/panels";
import { PanelTitle } from "../ui/controls";

/** The clips the export joins after the edited media, in order. */
export function AppendClipsPanel({ host }: Pick<PanelProps, "host">) {
  const store = useEditorStore();
  const clips = useEditor((s) => s.additionalClips);
  const mediaOpen = useEditor((s) => Boolean(s.videoPath));

  const add = async () => {
    const path = await host.openFile({ filters: VIDEO_FILTERS });
    if (path) store.addAdditionalClip(path);
  };

  return (
    <div className="panel-stack">
      <PanelTitle icon={<Film size={16} />} title="Append Clips">
        Load additional video clips to append after the main video. Clips are concatenated in order during export.
      </PanelTitle>
      {clips.length === 0 ? (
        <p className="muted">No additional clips loaded</p>
      ) : (
        <ul className="panel-list" aria-label="Appended clips">
          {clips.map((clip, index) => {
            const first = index === 0;
            const last = index === clips.length - 1;
            return (
              <li key={clip.id} className="panel-list-item">
                <Film size={14} aria-hidden="true" />
                <span className="grow">{clip.label}</span>
                <span className="muted">#{index + 1}</span>
                <button
                  type="button"
                  className="icon-button"
                  aria-label="Move up"
                  disabled={first}
                  title={first ? "Already at the top" : "Move up"}
                  onClick={() => store.reorderAdditionalClip(clip.id, -1)}
                >
                  <ArrowUp size={14} aria-hidden="true" />
                </button>
                <button
                  type="button"
                  className="icon-button"
                  aria-label="Move down"
                  disabled={last}
                  title={last ? "Already at the bottom" : "Move down"}
                  onClick={() => store.reorderAdditionalClip(clip.id, 1)}
                >
                  <ArrowDown size={14} aria-hidden="true" />
                </button>
                <button
                  type="button"
                  className="icon-button"
                  aria-label="Remove clip"
                  title="Remove clip"
                  onClick={() => store.removeAdditionalClip(clip.id)}
                >
                  <X size={14} aria-hidden="true" />
                </button>
              </li>
            );
          })}
        </ul>
      )}
      <button
        type="button"
        className="panel-dashed"
        disabled={!mediaOpen}
        title={mediaOpen ? "Select a video or audio file to append during export" : "Load a video or audio file first"}
        onClick={() => void add()}
      >
        Add Clip
      </button>
    </div>
  );
}
