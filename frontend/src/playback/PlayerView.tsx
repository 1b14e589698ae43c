import { useEffect, useRef, useState } from "react";
import { useEditor, useEditorStore } from "../shell/editorContext";
import { formatClock, progressClickTime, steppedPosition } from "./clock";
import { isMediaMissing } from "./mediaAvailability";
import { usePlayback } from "./playbackContext";
import "./player.css";

const STEP_SECONDS = 5;

/** The picture with its transport bar; the one media element of the interface lives here. */
export function PlayerView({ onLocateMedia }: { onLocateMedia(): void }) {
  const videoUrl = useEditor((s) => s.videoUrl);
  const videoPath = useEditor((s) => s.videoPath);
  const backendUrl = useEditor((s) => s.backendUrl);
  const [missing, setMissing] = useState(false);
  const isPlaying = useEditor((s) => s.isPlaying);
  const duration = useEditor((s) => s.duration);
  const { media, engine } = usePlayback();
  const store = useEditorStore();
  const element = useRef<HTMLVideoElement>(null);
  const fill = useRef<HTMLDivElement>(null);
  const knob = useRef<HTMLDivElement>(null);
  const clock = useRef<HTMLSpanElement>(null);

  useEffect(() => {
    const video = element.current;
    if (!video) return;
    media.current = video;
    engine.bind(video);
    return () => {
      engine.unbind();
      if (media.current === video) media.current = null;
    };
  }, [videoUrl, media, engine]);

  // Loading a project for the media already open resets the duration while the element keeps
  // its metadata and sends no new event: take the length from the element again.
  useEffect(() => {
    const video = element.current;
    if (duration === 0 && video && video.readyState >= 1 && Number.isFinite(video.duration)) {
      store.setDuration(video.duration);
    }
  }, [duration, store]);

  // The bar and clock read the element every frame and are written directly, so they move
  // smoothly without going through the store or redrawing the view.
  useEffect(() => {
    let frame = 0;
    const tick = () => {
      const position = element.current?.currentTime ?? 0;
      const share = `${(duration > 0 ? Math.min(1, position / duration) : 0) * 100}%`;
      if (fill.current) fill.current.style.width = share;
      if (knob.current) knob.current.style.left = share;
      if (clock.current) clock.current.textContent = `${formatClock(position)} / ${formatClock(duration)}`;
      frame = requestAnimationFrame(tick);
    };
    frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, [videoUrl, duration]);

  // A project whose media has moved says so instead of showing a player that cannot play.
  useEffect(() => {
    setMissing(false);
    if (!videoPath) return;
    let current = true;
    void isMediaMissing(backendUrl, videoPath).then((gone) => current && setMissing(gone));
    return () => {
      current = false;
    };
  }, [videoPath, backendUrl]);

  if (!videoUrl) return <div className="player-empty muted">No video loaded</div>;
  if (missing) {
    return (
      <div className="player-empty media-missing" role="alert">
        <p>The media file of this project could not be found:</p>
        <p className="mono media-missing-path">{videoPath}</p>
        <p className="muted">It may have been moved, renamed or deleted. Point the project at its new location.</p>
        <button type="button" className="button-primary" onClick={onLocateMedia}>
          Locate File…
        </button>
      </div>
    );
  }

  const seekBy = (step: number) => engine.seekTo(steppedPosition(element.current?.currentTime ?? 0, step, duration));
  return (
    <div className="player">
      <div className="player-picture" onClick={() => engine.togglePlay()}>
        <video ref={element} src={videoUrl} preload="auto" playsInline />
      </div>
      <div className="transport">
        <div
          className="progress"
          onClick={(event) => {
            const bar = event.currentTarget.getBoundingClientRect();
            engine.seekTo(progressClickTime(event.clientX - bar.left, bar.width, duration));
          }}
        >
          <div className="progress-fill" ref={fill} />
          <div className="progress-knob" ref={knob} />
        </div>
        <div className="transport-row">
          <button type="button" className="transport-button" title="Back 5s" onClick={() => seekBy(-STEP_SECONDS)}>
            « 5s
          </button>
          <button
            type="button"
            className="transport-button play"
            title={isPlaying ? "Pause" : "Play"}
            aria-label={isPlaying ? "Pause" : "Play"}
            onClick={() => engine.togglePlay()}
          >
            {isPlaying ? "❚❚" : "►"}
          </button>
          <button type="button" className="transport-button" title="Forward 5s" onClick={() => seekBy(STEP_SECONDS)}>
            5s »
          </button>
          <span className="clock mono">
            <span aria-hidden="true">◷ </span>
            <span ref={clock}>0:00 / {formatClock(duration)}</span>
          </span>
        </div>
      </div>
    </div>
  );
}
