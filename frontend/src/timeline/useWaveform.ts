import { useEffect, useState } from "react";
import type { EditorStore } from "../core/editorStore";
import { useEditor } from "../core/editorContext";
import { startWaveformLoad } from "./waveformLoad";

/**
 * The open media's waveform, kept in the store alone (word cuts place their joints with it
 * too). Whenever media is open and the store has none — new media, a loaded project, a
 * retry — it is fetched again; a load that was superseded never reports.
 */
export function useWaveform(store: EditorStore) {
  const videoUrl = useEditor((s) => s.videoUrl);
  const videoPath = useEditor((s) => s.videoPath);
  const backendUrl = useEditor((s) => s.backendUrl);
  const waveform = useEditor((s) => s.waveform);
  const [attempt, setAttempt] = useState(0);
  // A failure counts for the attempt and media it came from only.
  const [failure, setFailure] = useState<{ key: string; text: string; details: string } | null>(null);
  const key = `${attempt}:${videoPath ?? ""}`;
  const missing = waveform === null;

  useEffect(() => {
    if (!videoUrl || !videoPath || !missing) return;
    return startWaveformLoad(
      { backendUrl, videoPath },
      { loaded: (data) => store.setWaveform(data), failed: (text, details) => setFailure({ key, text, details }) },
    );
  }, [videoUrl, videoPath, backendUrl, missing, key, store]);

  return {
    waveform,
    failure: failure?.key === key ? { text: failure.text, details: failure.details } : null,
    retry: () => {
      store.setWaveform(null);
      setAttempt((n) => n + 1);
    },
  };
}
