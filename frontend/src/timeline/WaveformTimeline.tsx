import { LoaderCircle, TriangleExclamationPoint } from "lucide-react";
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { buildAdjustedTimeline, displayToSourceTime, sourceToDisplayTime } from "../core/adjustedTimeline";
import { useShallow } from "zustand/react/shallow";
import { newZoneValue, ZONE_KINDS, zoneListsByKind, type ZoneKind, type ZoneMode, type ZoneModeValues } from "../core/zoneKinds";
import { usePlayback } from "../playback/playbackContext";
import { useEditor, useEditorStore } from "../core/editorContext";
import { watchPlayhead } from "../core/playhead";
import { DetailsToggle } from "../ui/DetailsToggle";
import { drawTimeline } from "./timelineDrawing";
import { applyWheel, type View } from "./timelineGeometry";
import { TimelineHeader } from "./TimelineHeader";
import { SHOW_THUMBNAILS_KEY } from "./thumbnails";
import { ThumbnailStrip } from "./ThumbnailStrip";
import { useTimelineInteraction } from "./useTimelineInteraction";
import { useWaveform } from "./useWaveform";
import { levelsDuration } from "./wav";
import "./timeline.css";

interface Props {
  /** The toolbar's zone mode and the numbers its new zones get. */
  mode: ZoneMode;
  modeValues: ZoneModeValues;
}

const ALL_VISIBLE = Object.fromEntries(ZONE_KINDS.map((kind) => [kind, true])) as Record<ZoneKind, boolean>;

/** The waveform strip: zones, marks, markers and the playhead over the media's audio; an editing surface too. */
export function WaveformTimeline(props: Props) {
  const store = useEditorStore();
  const { media } = usePlayback();
  const videoUrl = useEditor((s) => s.videoUrl);
  const storeDuration = useEditor((s) => s.duration);
  const cutRanges = useEditor((s) => s.cutRanges);
  const zones = useEditor(useShallow(zoneListsByKind));
  const markers = useEditor((s) => s.timelineMarkers);
  const markIn = useEditor((s) => s.markInTime);
  const markOut = useEditor((s) => s.markOutTime);

  const { waveform, failure, retry } = useWaveform(store);
  const [zoom, setZoom] = useState(1);
  const [scroll, setScroll] = useState(0);
  const [adjusted, setAdjusted] = useState(false);
  const [visible, setVisible] = useState(ALL_VISIBLE);
  const [size, setSize] = useState({ width: 0, height: 0 });
  // Read once: no control writes the setting while the timeline lives.
  const [showThumbnails] = useState(() => window.localStorage.getItem(SHOW_THUMBNAILS_KEY) === "true");
  const surfaces = useRef<HTMLDivElement>(null);
  const main = useRef<HTMLCanvasElement>(null);
  const overlay = useRef<HTMLCanvasElement>(null);


  const waveformDuration = waveform ? levelsDuration(waveform) : 0;
  const sourceDuration = storeDuration > 0 ? storeDuration : waveformDuration;
  const timeline = useMemo(
    () => buildAdjustedTimeline(sourceDuration, adjusted ? cutRanges : []),
    [sourceDuration, adjusted, cutRanges],
  );
  const total = timeline.displayDuration > 0 ? timeline.displayDuration : waveformDuration;
  const view: View = { width: size.width, zoom, scroll, total };
  const pixelsPerSecond = total > 0 && size.width > 0 ? (size.width * zoom) / total : 0;
  const toX = (t: number) => (sourceToDisplayTime(t, timeline.segments, waveformDuration) - scroll) * pixelsPerSecond;
  const displayToSource = (d: number) => displayToSourceTime(d, timeline.segments, total, waveformDuration);

  const interaction = useTimelineInteraction(store, {
    scene: { zones, visible, toX, height: size.height },
    timeAtX: (x) =>
      waveform && pixelsPerSecond > 0 ? displayToSource(Math.min(Math.max(scroll + x / pixelsPerSecond, 0), total)) : 0,
    pointer: (event) => {
      const bounds = overlay.current!.getBoundingClientRect();
      return { x: event.clientX - bounds.left, y: event.clientY - bounds.top };
    },
    ready: waveform !== null,
    mode: props.mode,
    valueFor: (kind) => newZoneValue(kind, props.modeValues),
    seek: (t) => {
      store.setCurrentTime(t);
      if (media.current) media.current.currentTime = t;
    },
  });

  const showsSurfaces = Boolean(videoUrl) && failure === null && waveform !== null;
  useLayoutEffect(() => {
    const element = surfaces.current;
    if (!element) return;
    const observer = new ResizeObserver(() => setSize({ width: element.clientWidth, height: element.clientHeight }));
    observer.observe(element);
    return () => observer.disconnect();
  }, [showsSurfaces]);

  // The main surface: redrawn on every change it shows, never by playback alone.
  useEffect(() => {
    const canvas = main.current;
    if (!canvas || !waveform || size.width === 0 || pixelsPerSecond === 0) return;
    const ratio = window.devicePixelRatio || 1;
    canvas.width = Math.round(size.width * ratio);
    canvas.height = Math.round(size.height * ratio);
    const ctx = canvas.getContext("2d");
    if (!ctx) return;
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    drawTimeline(ctx, {
      width: size.width,
      height: size.height,
      scroll,
      pixelsPerSecond,
      toX,
      displayToSource,
      waveform,
      zones,
      visible,
      selected: interaction.selected,
      drawing: interaction.drawing,
      markIn,
      markOut,
      markers,
    });
  });

  // The playhead: one line on its own surface, drawn when it moves, keeping itself in view.
  useEffect(() => {
    const draw = (position: number) => {
      const canvas = overlay.current;
      const base = main.current;
      if (!canvas || !base) return;
      if (canvas.width !== base.width || canvas.height !== base.height) {
        canvas.width = base.width;
        canvas.height = base.height;
      }
      const ctx = canvas.getContext("2d");
      if (!ctx) return;
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.clearRect(0, 0, canvas.width, canvas.height);
      if (!(waveformDuration > 0) || pixelsPerSecond === 0) return;
      const p = sourceToDisplayTime(position, timeline.segments, waveformDuration);
      const span = size.width / pixelsPerSecond;
      let x = (p - scroll) * pixelsPerSecond;
      if (x < 0 || x > size.width) {
        const next = Math.min(Math.max(p - span / 2, 0), Math.max(0, total - span));
        if (next !== scroll) setScroll(next);
        x = (p - next) * pixelsPerSecond;
      }
      const ratio = canvas.width / Math.max(size.width, 1);
      ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
      ctx.fillStyle = "#6366f1";
      ctx.fillRect(x - 1, 0, 2, size.height);
    };
    return watchPlayhead(store, draw);
  }, [store, waveformDuration, timeline, pixelsPerSecond, scroll, size, total]);

  // The wheel: zoom about the pointer with Ctrl or Meta, otherwise scroll.
  useEffect(() => {
    const canvas = overlay.current;
    if (!canvas) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      if (!waveform || pixelsPerSecond === 0) return;
      const x = event.clientX - canvas.getBoundingClientRect().left;
      const next = applyWheel(view, { x, deltaX: event.deltaX, deltaY: event.deltaY, zoomModifier: event.ctrlKey || event.metaKey });
      setZoom(next.zoom);
      setScroll(next.scroll);
    };
    canvas.addEventListener("wheel", onWheel, { passive: false });
    return () => canvas.removeEventListener("wheel", onWheel);
  });

  if (!videoUrl) return <div className="timeline-empty muted">Load a video to see the waveform</div>;

  return (
    <div className="timeline">
      <TimelineHeader
        mode={props.mode}
        modeValues={props.modeValues}
        markIn={markIn}
        markOut={markOut}
        adjusted={adjusted}
        onAdjusted={setAdjusted}
        visible={visible}
        onToggle={(kind) => {
          setVisible({ ...visible, [kind]: !visible[kind] });
          interaction.hide(kind);
        }}
      />
      {failure !== null ? (
        <div className="timeline-failure">
          <TriangleExclamationPoint size={14} aria-hidden="true" />
          <span className="timeline-failure-text">
            {failure.text}
            <DetailsToggle details={failure.details} />
          </span>
          {/* Loads the waveform again: a button that only cleared the failure would leave users stuck. */}
          <button type="button" className="button-secondary" onClick={retry}>
            Retry
          </button>
        </div>
      ) : !waveform ? (
        <div className="timeline-loading muted">
          <span className="spin" aria-hidden="true">
            <LoaderCircle size={14} />
          </span>{" "}
          Loading waveform...
        </div>
      ) : (
        <>
          {showThumbnails && <ThumbnailStrip total={total} videoUrl={videoUrl} />}
          <div className="timeline-surfaces" ref={surfaces}>
            <canvas ref={main} className="timeline-canvas" style={{ width: size.width, height: size.height }} />
            <canvas
              ref={overlay}
              className="timeline-canvas"
              style={{ width: size.width, height: size.height, cursor: interaction.cursor }}
              onMouseDown={interaction.onPress}
              onMouseMove={interaction.onHover}
            />
          </div>
        </>
      )}
    </div>
  );
}
