import { Bookmark, Check, ChevronDown, ChevronRight, Pencil, X } from "lucide-react";
import { useState, type ReactNode } from "react";
import { useEditor, useEditorStore } from "../core/editorContext";
import type { PanelProps } from "../ui/panels";
import { PanelTitle } from "../ui/controls";
import { outputPiecesOf, sourceToOutputTime } from "../core/outputTime";
import { chapterList, tooCloseNotice } from "./chapterText";
import { askToDeleteMarker } from "./deleteQuestions";
import "./markers.css";

const MARKER_COLORS = [
  ["#6366f1", "Indigo"],
  ["#ef4444", "Red"],
  ["#22c55e", "Green"],
  ["#f59e0b", "Amber"],
  ["#3b82f6", "Blue"],
  ["#ec4899", "Pink"],
  ["#8b5cf6", "Purple"],
  ["#14b8a6", "Teal"],
] as const;

interface Props extends Partial<PanelProps> {
  /** Where the chapter list goes; the system clipboard unless told otherwise. */
  writeClipboard?: (text: string) => Promise<void>;
  /** What the AI tools offer for the chapters' titles, shown under the list of markers. */
  chapterTitles?: ReactNode;
}

const systemClipboard = async (text: string) => navigator.clipboard.writeText(text);

/** Named, coloured points in time, and the chapter list they make. */
export function MarkersPanel({ writeClipboard = systemClipboard, chapterTitles }: Props) {
  const store = useEditorStore();
  const markers = useEditor((s) => s.timelineMarkers);
  // The placeholder shows the playhead's time; while playing it moves on once a second, like the
  // clock, since a placeholder changed on every frame repaints the panel with every frame of the video.
  const placeholderTime = useEditor((s) => (s.isPlaying ? Math.floor(s.currentTime) : s.currentTime));
  const [label, setLabel] = useState("");
  const [color, setColor] = useState<string>(MARKER_COLORS[0][0]);
  const [editing, setEditing] = useState<string | null>(null);
  const [editText, setEditText] = useState("");
  const [chaptersOpen, setChaptersOpen] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  const chapters = store.getChapters();

  const add = () => {
    store.addTimelineMarker(store.getState().currentTime, label || undefined, color);
    setLabel("");
  };

  const confirmEdit = () => {
    const trimmed = editText.trim();
    if (editing && trimmed) store.updateTimelineMarker(editing, { label: trimmed });
    setEditing(null);
  };

  const copy = () => {
    const pieces = outputPiecesOf(store.getState());
    const list = chapterList(store.getChapters(), (t) => sourceToOutputTime(t, pieces));
    setNotice(tooCloseNotice(list.tooClose));
    // A refused clipboard is not worth a message: the list is on screen to copy by hand.
    writeClipboard(list.text).catch(() => {});
  };

  return (
    <div className="panel-stack">
      <PanelTitle icon={<Bookmark size={16} />} title="Timeline Markers">
        Drop markers at key points. Markers become YouTube-compatible chapters.
      </PanelTitle>
      <div className="panel-field">
        <input
          className="panel-input"
          aria-label="Marker label"
          placeholder={`${placeholderTime.toFixed(2)}s`}
          value={label}
          onChange={(event) => setLabel(event.target.value)}
        />
        <div className="marker-swatches">
          {MARKER_COLORS.map(([value, name]) => (
            <button
              key={value}
              type="button"
              className={`marker-swatch${value === color ? " chosen" : ""}`}
              style={{ background: value }}
              title={name}
              aria-label={name}
              aria-pressed={value === color}
              onClick={() => setColor(value)}
            />
          ))}
        </div>
      </div>
      <button type="button" className="button-primary" title="Add a marker at the current playhead position" onClick={add}>
        Add
      </button>
      {markers.length === 0 ? (
        <p className="muted">No markers yet. Press I and O on the timeline to set mark in/out points, then add a marker here.</p>
      ) : (
        <ul className="panel-list" aria-label="Markers">
          {markers.map((marker) => (
            <li key={marker.id} className="panel-list-item">
              <span className="marker-dot" style={{ background: marker.color }} />
              <span className="mono">{marker.time.toFixed(2)}s</span>
              {editing === marker.id ? (
                <>
                  <input
                    className="panel-input grow"
                    aria-label="Edit marker label"
                    autoFocus
                    value={editText}
                    onChange={(event) => setEditText(event.target.value)}
                    onKeyDown={(event) => {
                      if (event.key === "Enter") confirmEdit();
                      if (event.key === "Escape") setEditing(null);
                    }}
                  />
                  <button type="button" className="icon-button" aria-label="Confirm" title="Confirm" onClick={confirmEdit}>
                    <Check size={14} aria-hidden="true" />
                  </button>
                  <button type="button" className="icon-button" aria-label="Cancel" title="Cancel" onClick={() => setEditing(null)}>
                    <X size={14} aria-hidden="true" />
                  </button>
                </>
              ) : (
                <>
                  <span className="grow">{marker.label}</span>
                  <button
                    type="button"
                    className="icon-button"
                    aria-label="Edit marker"
                    title="Edit marker label and color"
                    onClick={() => {
                      setEditing(marker.id);
                      setEditText(marker.label);
                    }}
                  >
                    <Pencil size={14} aria-hidden="true" />
                  </button>
                  <button
                    type="button"
                    className="icon-button"
                    aria-label="Delete marker"
                    title="Delete this marker"
                    onClick={() => {
                      void askToDeleteMarker().then((confirmed) => confirmed && store.removeTimelineMarker(marker.id));
                    }}
                  >
                    <X size={14} aria-hidden="true" />
                  </button>
                </>
              )}
            </li>
          ))}
        </ul>
      )}
      {markers.length > 0 && chapterTitles}
      {chapters.length > 0 && (
        <section className="panel-field">
          <button type="button" className="link-button" aria-expanded={chaptersOpen} onClick={() => setChaptersOpen((open) => !open)}>
            {chaptersOpen ? <ChevronDown size={14} aria-hidden="true" /> : <ChevronRight size={14} aria-hidden="true" />} Chapters ({chapters.length})
          </button>
          {chaptersOpen && (
            <>
              <ul className="panel-list mono" aria-label="Chapters">
                {chapters.map((chapter) => (
                  <li key={chapter.markerId}>{chapter.label}</li>
                ))}
              </ul>
              <button
                type="button"
                className="button-secondary"
                title="Copy chapter timestamps to clipboard in YouTube format"
                onClick={copy}
              >
                Copy as YouTube timestamps
              </button>
              {notice && (
                <p className="panel-notice" role="status">
                  {notice}
                </p>
              )}
            </>
          )}
        </section>
      )}
    </div>
  );
}
