import { Clock, Pause, Play } from "lucide-react";
import { useEffect, useRef, useState, type RefObject } from "react";
import { useEditor, useEditorStore } from "../core/editorContext";
import { watchPlayhead } from "../core/playhead";
import { barShare, formatClock, progressClickTime, steppedPosition } from "./clock";
import { FrameHold } from "./frameHold";
import { isMediaMissing } from "./mediaAvailability";
import { usePlayback } from "./playbackContext";
import { playerMedia } from "./playerMedia";
import "./player.css";

const STEP_SECONDS = 5;

/**
 * The picture with its transport bar. The media element of the interface lives here as a pair of
 * video elements over the same media, one shown and one waiting past the next cut, under a
 * canvas that holds the last frame over a seek.
 */
export function PlayerView({ onLocateMedia }: { onLocateMedia(): void }) {
  const videoUrl = useEditor((s) => s.videoUrl);
  const videoPath = useEditor((s) => s.videoPath);
  const backendUrl = useEditor((s) => s.backendUrl);
  // The path the service last reported gone: media located elsewhere is played at once.
  const [gonePath, setGonePath] = useState<string | null>(null);
  const missing = videoPath !== null && videoPath === gonePath;
  const isPlaying = useEditor((s) => s.isPlaying);
  const duration = useEditor((s) => s.duration);
  const { media, engine } = usePlayback();
  const store = useEditorStore();
  const first = useRef<HTMLVideoElement>(null);
  const second = useRef<HTMLVideoElement>(null);
  const held = useRef<HTMLCanvasElement>(null);
  const bar = useRef<HTMLDivElement>(null);
  const fill = useRef<HTMLDivElement>(null);
  const knob = useRef<HTMLDivElement>(null);
  const clock = useRef<HTMLSpanElement>(null);

  useEffect(() => {
    const [a, b, canvas] = [first.current, second.current, held.current];
    if (!a || !b || !canvas) return;
    const hold = new FrameHold(canvas);
    engine.bind(a, b, {
      show(element) {
        for (const video of [a, b]) video.classList.toggle("shown", video === element);
        if (element.paused) hold.cover(element as HTMLVideoElement);
        else hold.end();
      },
      hold: (element) => hold.cover(element as HTMLVideoElement),
    });
    const shown = playerMedia(engine);
    media.current = shown;
    return () => {
      engine.unbind();
      hold.end();
      if (media.current === shown) media.current = null;
    };
    // The elements come and go with the notice of missing media.
  }, [videoUrl, missing, media, engine]);

  // Loading a project for the media already open resets the duration while the element keeps
  // its metadata and sends no new event: take the length from the element again.
  useEffect(() => {
    const video = engine.shown();
    if (duration === 0 && video && video.readyState >= 1 && Number.isFinite(video.duration)) {
      store.setDuration(video.duration);
    }
  }, [duration, store, engine]);

  // The bar and clock follow the playhead and are written directly, so they move smoothly without
  // going through React, and change only with what they show, the bar's pixel column and the clock's
  // second: every change repaints, and the page is painted on the processor.
  useEffect(
    () =>
      watchPlayhead(store, (position) => {
        const width = bar.current?.clientWidth ?? 0;
        const share = `${barShare(duration > 0 ? position / duration : 0, width * (window.devicePixelRatio || 1)) * 100}%`;
        if (fill.current) fill.current.style.width = share;
        if (knob.current) knob.current.style.left = share;
        const text = `${formatClock(position)} / ${formatClock(duration)}`;
        if (clock.current && clock.current.textContent !== text) clock.current.textContent = text;
      }),
    [videoUrl, duration, store],
  );

  // A project whose media has moved says so instead of showing a player that cannot play.
  useEffect(() => {
    if (!videoPath) return;
    let current = true;
    void isMediaMissing(backendUrl, videoPath).then((gone) => current && setGonePath(gone ? videoPath : null));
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

  const seekBy = (step: number) => engine.seekTo(steppedPosition(media.current?.currentTime ?? 0, step, duration));
  // The thumbnails read frames back, which a canvas allows only for media fetched with the service's consent.
  const video = (ref: RefObject<HTMLVideoElement | null>) => (
    <video ref={ref} className="player-video" src={videoUrl} preload="auto" playsInline crossOrigin="anonymous" />
  );
  return (
    <div className="player">
      <div className="player-picture" onClick={() => engine.togglePlay()}>
        {video(first)}
        {video(second)}
        <canvas ref={held} className="player-hold" />
      </div>
      <div className="transport">
        <div
          className="progress"
          ref={bar}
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
            {isPlaying ? <Pause size={16} aria-hidden="true" /> : <Play size={16} aria-hidden="true" />}
          </button>
          <button type="button" className="transport-button" title="Forward 5s" onClick={() => seekBy(STEP_SECONDS)}>
            5s »
          </button>
          <span className="clock mono">
            <Clock size={12} aria-hidden="true" />
            <span ref={clock}>0:00 / {formatClock(duration)}</span>
          </span>
        </div>
      </div>
    </div>
  );
}
