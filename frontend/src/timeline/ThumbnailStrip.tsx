import { useEffect, useState } from "react";
import { usePlayback } from "../playback/playbackContext";
import { useEditorStore } from "../core/editorContext";
import { captureThumbnails, thumbnailTimes } from "./thumbnails";

interface Props {
  /** The timeline's display duration; the strip always spans all of it. */
  total: number;
  videoUrl: string;
}

/** Frames every ten seconds above the waveform; a click jumps the player there. */
export function ThumbnailStrip({ total, videoUrl }: Props) {
  const store = useEditorStore();
  const { media, engine } = usePlayback();
  const [frames, setFrames] = useState<Map<number, string>>(new Map());

  useEffect(() => {
    const element = engine.shown();
    if (!(total > 0) || !(element instanceof HTMLVideoElement)) return;
    let superseded = false;
    captureThumbnails(element, thumbnailTimes(total)).then((result) => {
      if (!superseded) setFrames(result);
    });
    return () => {
      superseded = true;
    };
  }, [total, videoUrl, engine]);

  if (frames.size === 0) return null;
  const span = total > 0 ? total : 1;
  return (
    <div className="thumbnail-strip">
      <div className="thumbnail-track">
        {[...frames].map(([t, image]) => (
          <img
            key={t}
            className="thumbnail"
            src={image}
            style={{ left: `calc(${(t / span) * 100}% - 40px)` }}
            title={`${t.toFixed(0)}s`}
            alt={`Thumbnail at ${t.toFixed(0)}s`}
            onClick={() => {
              if (media.current) media.current.currentTime = t;
              store.setCurrentTime(t);
            }}
          />
        ))}
      </div>
    </div>
  );
}
